#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace korvalo::cli {

// Command lines of the support programs: positional words and options of the forms
// "--name value", "--name=value" and "--flag". "--" ends the options.
struct Arguments {
    QStringList positional;
    QMap<QString, QString> values; // option name without "--" -> value
    QStringList flags;             // flags given, without "--"
    QString error;                 // empty when the line could be read

    bool has(const QString& name) const { return values.contains(name) || flags.contains(name); }
    QString value(const QString& name, const QString& def = {}) const { return values.value(name, def); }
};

Arguments parse(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions);

// A whole decimal number from min to max, nothing otherwise.
std::optional<qint64> parseNumber(QStringView text, qint64 min, qint64 max);

// "DD.MM.YYYY"; nothing when it is no valid date in that form.
std::optional<QDate> parseDay(QStringView text);

} // namespace korvalo::cli
