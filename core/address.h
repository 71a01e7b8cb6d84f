#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace korvalo {

// Percent-encodes text for a request address: the text is taken as Windows-1252
// bytes and every byte but A-Z a-z 0-9 - . _ ~ ; , : = is escaped, so a blank goes
// out as "%20" and no value can change the meaning of a request ("#", "&", "?",
// "%", "+", "/" and every control or high byte are escaped too).
QByteArray encodeQueryText(QStringView text);

// Builds the addresses of the data server from its root {base} (ending in "/").
class ServerAddress {
public:
    explicit ServerAddress(QString base);

    const QString& base() const { return m_base; }

    // {base}korvalo/DATA/<script>?<encoded query>
    QByteArray script(QStringView scriptName, QStringView query) const;
    // {base}korvalo/DATA/<folder>/<path>; folder and every path segment are escaped.
    QByteArray accountFile(QStringView folder, QStringView path) const;
    // {base}korvalo/update/<name>
    QByteArray updateFile(QStringView name) const;
    // {base}korvalo/<name>
    QByteArray rootFile(QStringView name) const;

private:
    QString m_base;
};

// A root address ends in "/"; adds it when missing.
QString normalisedBase(QStringView base);

} // namespace korvalo
