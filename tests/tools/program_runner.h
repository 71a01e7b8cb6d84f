/*
 * Runs a built tool as a child process and collects its exit code, standard output and standard
 * error. The tool is looked up in KORVALO_BIN_DIR or, when that is unset, in the bin folder beside
 * the test's own folder. Input is written in one go. A start that takes over ten seconds, a
 * timeout or a crash leaves finished false.
 */
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace korvalo::test {

struct ProgramResult {
    bool finished = false; // false: not started, crashed or timed out
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program of build/bin ($KORVALO_BIN_DIR) with input on its standard input.
inline ProgramResult runProgram(const QString& name, const QStringList& args, const QByteArray& input = {},
                                int timeoutMs = 300000) {
    QString dir = qEnvironmentVariable("KORVALO_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    QProcess process;
    process.setProgram(QDir(dir).filePath(name));
    process.setArguments(args);
    process.start();
    ProgramResult result;
    if (!process.waitForStarted(10000))
        return result;
    if (!input.isEmpty())
        process.write(input);
    // Closing the write channel even when there is no input gives the program end of input, so a
    // tool that reads to the end does not wait forever.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace korvalo::test
