/*
 * Reads all of stdin and writes whole buffers to stdout through QFile, and writes error lines
 * straight to stderr.
 */
#include "tools/tool_io.h"

#include <QFile>

#include <cstdio>

namespace korvalo::tool {

QByteArray readStandardInput() {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

bool writeStandardOutput(const QByteArray& bytes) {
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return false;
    const bool ok = out.write(bytes) == bytes.size();
    // The flush is attempted even after a short write; the result is false if either step failed.
    return out.flush() && ok;
}

void printError(const QString& message) {
    const QByteArray bytes = message.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace korvalo::tool
