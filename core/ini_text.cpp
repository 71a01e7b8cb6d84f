#include "core/ini_text.h"

#include <QList>

namespace korvalo::ini {

namespace {

QStringView stripCr(QStringView line) {
    return line.endsWith(u'\r') ? line.chopped(1) : line;
}

// Section name of a "[name]" line, or nothing.
std::optional<QStringView> sectionName(QStringView line) {
    const QStringView t = line.trimmed();
    if (t.size() >= 2 && t.front() == u'[' && t.back() == u']')
        return t.sliced(1, t.size() - 2).trimmed();
    return std::nullopt;
}

// Key of a "key=value" line (trimmed), or nothing for comments and other lines.
std::optional<QStringView> keyOf(QStringView line, qsizetype* eq) {
    const QStringView t = line.trimmed();
    if (t.isEmpty() || t.front() == u';')
        return std::nullopt;
    const qsizetype pos = line.indexOf(u'=');
    if (pos < 0)
        return std::nullopt;
    if (eq)
        *eq = pos;
    return line.first(pos).trimmed();
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value ends at its first NUL, as a read cuts it there; CR and LF become blanks.
QString oneLine(QStringView value) {
    QString v = value.toString();
    if (const qsizetype nul = v.indexOf(QChar(0)); nul >= 0)
        v.truncate(nul);
    for (QChar& c : v) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return v;
}

} // namespace

std::optional<QString> lookup(QStringView content, QStringView section, QStringView key) {
    bool inSection = false;
    for (QStringView raw : content.tokenize(u'\n')) {
        const QStringView line = stripCr(raw);
        if (auto name = sectionName(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        qsizetype eq = 0;
        if (auto k = keyOf(line, &eq); k && sameName(*k, key))
            return line.sliced(eq + 1).toString();
    }
    return std::nullopt;
}

QString withValue(QStringView content, QStringView section, QStringView key, QStringView value) {
    QList<QStringView> lines;
    for (QStringView raw : content.tokenize(u'\n'))
        lines.append(stripCr(raw));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();

    const QString newLine = key.toString() + u'=' + oneLine(value);
    qsizetype replaceAt = -1;
    qsizetype insertAt = -1; // after the last non-empty line of the section
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        if (auto name = sectionName(line)) {
            inSection = sameName(*name, section);
            if (inSection && insertAt < 0)
                insertAt = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!line.trimmed().isEmpty())
            insertAt = i + 1;
        if (auto k = keyOf(line, nullptr); k && sameName(*k, key)) {
            replaceAt = i;
            break;
        }
    }

    QString out;
    out.reserve(content.size() + newLine.size() + section.size() + 8);
    auto put = [&out](QStringView l) {
        out += l;
        out += QStringLiteral("\r\n");
    };
    if (insertAt < 0) {
        for (QStringView l : lines)
            put(l);
        put(QString(u'[' + section.toString() + u']'));
        put(newLine);
        return out;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == replaceAt) {
            // The key keeps the spelling it was first written with.
            const QStringView line = lines.at(i);
            put(line.first(line.indexOf(u'=') + 1).toString() + oneLine(value));
            continue;
        }
        if (replaceAt < 0 && i == insertAt)
            put(newLine);
        put(lines.at(i));
    }
    if (replaceAt < 0 && insertAt == lines.size())
        put(newLine);
    return out;
}

} // namespace korvalo::ini
