#include "blocks/special_chars.h"

#include "records/token_table.h"

#include <QHash>

#include <cstring>
#include <vector>

namespace korvalo {

namespace {

struct Tables {
    std::vector<SpecialChar> pairs;
    QHash<char16_t, const SpecialChar*> byCharacter;

    Tables() {
        const std::span<const StorageToken> rows = StorageTokenTable();
        pairs.reserve(rows.size());
        for (size_t i = kGermanTokenCount; i < rows.size(); ++i) {
            const StorageToken& row = rows[i];
            // Where two rows decode to the same letter, the earlier row holds it: the
            // escape of stored records never writes the later token.
            bool taken = false;
            for (const SpecialChar& pair : pairs)
                taken = taken || pair.character == row.decoded;
            if (taken)
                continue;
            pairs.push_back({row.decoded, QLatin1StringView(row.token, qsizetype(std::strlen(row.token)))});
        }
        for (const SpecialChar& pair : pairs)
            byCharacter.insert(pair.character, &pair);
    }
};

const Tables& tables() {
    static const Tables instance;
    return instance;
}

} // namespace

std::span<const SpecialChar> SpecialCharTable() {
    return tables().pairs;
}

QString Escape_SearchText(QStringView source, SourceKind kind) {
    QString text = source.toString();
    if (kind == SourceKind::ResultEntry) {
        // QString::replace scans from the left and never overlaps its matches.
        text.replace(QString(40, u' '), QStringLiteral(" "));
    }
    const auto& byCharacter = tables().byCharacter;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : std::as_const(text)) {
        const auto it = c.unicode() < 0x80 ? byCharacter.constEnd() : byCharacter.constFind(c.unicode());
        if (it == byCharacter.constEnd())
            out += c;
        else
            out += it.value()->token;
    }
    return out;
}

QString Fold_Text(QStringView text) {
    const auto& byCharacter = tables().byCharacter;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'Ä':
            out += QLatin1StringView("Ae");
            continue;
        case u'Ö':
            out += QLatin1StringView("Oe");
            continue;
        case u'Ü':
            out += QLatin1StringView("Ue");
            continue;
        case u'ä':
            out += QLatin1StringView("ae");
            continue;
        case u'ö':
            out += QLatin1StringView("oe");
            continue;
        case u'ü':
            out += QLatin1StringView("ue");
            continue;
        case u'ß':
            out += QLatin1StringView("ss");
            continue;
        default:
            break;
        }
        const auto it = c.unicode() < 0x80 ? byCharacter.constEnd() : byCharacter.constFind(c.unicode());
        if (it == byCharacter.constEnd())
            out += c;
        else
            out += QChar(it.value()->token.front());
    }
    return out;
}

} // namespace korvalo
