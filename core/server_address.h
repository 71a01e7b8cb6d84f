#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace korvalo {

// Percent-encodes the query text of a request, taken as Windows-1252 bytes. Every
// character RFC 3986 allows in a query stays as it is
// (A-Z a-z 0-9 - . _ ~ ! $ & ' ( ) * + , ; = : @ / ?), because peer servers store
// the query as they receive it; a blank goes out as "%20", and "#", "%", '"', "<",
// ">", "\", "^", "`", "{", "|", "}", "[", "]", control characters and bytes beyond
// ASCII are escaped.
QByteArray encodeQueryText(QStringView text);

// Percent-encodes one segment of a path: as a query, but "/" and "?" are escaped
// too, and a segment of dots only ("." or "..") is escaped whole.
QByteArray encodePathSegment(QStringView segment);

// Builds the addresses of the data server from its root {base} (ending in "/").
class ServerAddress {
public:
    explicit ServerAddress(QString base);

    const QString& base() const { return m_base; }

    // {base}korvalo/DATA/<script>?<encoded query>
    QByteArray script(QStringView scriptName, QStringView query) const;
    // {base}korvalo/DATA/<folder>/<path>; folder and every segment of path are
    // escaped as path segments.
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
