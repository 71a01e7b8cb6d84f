/*
 * Reads the support programs' command lines and two kinds of values in them. parse walks the words
 * once and sorts each into positional, values or flags; at the first problem it puts a German
 * message into error and returns what it has read so far. parseNumber accepts only plain decimal
 * digits inside a range, and parseDay uses it for the three fields of "DD.MM.YYYY" and leaves
 * impossible days to QDate.
 */
#include "tools/cli_args.h"

namespace korvalo::cli {

Arguments parse(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions) {
    Arguments out;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // After a bare "--" every word is positional, even "--x"; a single-dash word such as "-v"
        // is always positional.
        if (optionsEnded || !arg.startsWith(QLatin1StringView("--"))) {
            out.positional.append(arg);
            continue;
        }
        if (arg.size() == 2) {
            optionsEnded = true;
            continue;
        }
        QString name = arg.mid(2);
        std::optional<QString> inlineValue;
        // The split is at the first '=', so "--out=a=b" gives the name "out" and the value "a=b";
        // "--=x" gives an empty name, which is refused as unknown.
        if (const qsizetype eq = name.indexOf(u'='); eq >= 0) {
            inlineValue = name.mid(eq + 1);
            name.truncate(eq);
        }
        // A repeated name is refused whether it is a value option or a flag, and before its kind
        // is looked at.
        if (out.has(name)) {
            out.error = QStringLiteral("Die Option --%1 ist mehrfach angegeben.").arg(name);
            return out;
        }
        if (valueOptions.contains(name)) {
            if (inlineValue) {
                out.values.insert(name, *inlineValue);
            } else if (i + 1 < args.size()) {
                out.values.insert(name, args.at(++i));
            } else {
                out.error = QStringLiteral("Die Option --%1 braucht einen Wert.").arg(name);
                return out;
            }
        } else if (flagOptions.contains(name)) {
            if (inlineValue) {
                out.error = QStringLiteral("Die Option --%1 nimmt keinen Wert.").arg(name);
                return out;
            }
            out.flags.append(name);
        } else {
            out.error = QStringLiteral("Unbekannte Option --%1.").arg(name);
            return out;
        }
    }
    return out;
}

std::optional<qint64> parseNumber(QStringView text, qint64 min, qint64 max) {
    // At most 18 digits keeps value * 10 + digit below the qint64 limit of about 9.2e18, so the
    // loop cannot overflow; signs, blanks and the empty text are refused.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<QDate> parseDay(QStringView text) {
    if (text.size() != 10 || text[2] != u'.' || text[5] != u'.')
        return std::nullopt;
    const auto day = parseNumber(text.first(2), 1, 31);
    const auto month = parseNumber(text.sliced(3, 2), 1, 12);
    const auto year = parseNumber(text.sliced(6, 4), 1, 9999);
    if (!day || !month || !year)
        return std::nullopt;
    // The ranges alone let "31.02.2024" through; QDate finds it invalid, so it is refused here.
    const QDate date{int(*year), int(*month), int(*day)};
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace korvalo::cli
