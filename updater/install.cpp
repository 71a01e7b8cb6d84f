/*
 * Applies a staged update to the program folder. programFolder and accountUpdateKey read their
 * settings from account.ini, and stagedFileNames lists what staging holds, sorted by name.
 * Install_files makes existing targets writable, waits, copies each staged file except the runner
 * through replaceFile, waits again, and starts the OASIS setup when the program folder holds it.
 * It then deletes the listed files from staging, whether or not they were copied. replaceFile
 * writes a full copy under the target's name plus ".new" and renames it over the target.
 */
#include "updater/install.h"

#include "io/profile_store.h"
#include "platform/programs.h"
#include "updater/update_package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

namespace korvalo::update {

namespace {

void pause(int ms) {
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace

QString programFolder(const LocalFolders& folders, const QString& fallback) {
    const QString named = ProfileStore::Read_Profile(folders.accountIni(), QStringLiteral("install"),
                                                     QStringLiteral("programs"), {})
                              .trimmed();
    QString folder = QDir::fromNativeSeparators(named.isEmpty() ? fallback : named);
    // The trailing slash lets callers append a bare file name, as the runner window does with
    // launcherFileName(); for example, /opt/korvalo becomes /opt/korvalo/. An empty result stays
    // empty.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QByteArray accountUpdateKey(const LocalFolders& folders) {
    const QString text =
        ProfileStore::Read_Profile(folders.accountIni(), QStringLiteral("update"), QStringLiteral("key"), {});
    // A missing or unparsable key gives an empty array, which Download_Update treats as no key
    // configured.
    return parseKey(text, kPublicKeyBytes).value_or(QByteArray());
}

QStringList stagedFileNames(const QString& staging) {
    return QDir(staging).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

bool replaceFile(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QString temporary = target + QStringLiteral(".new");
    // Any .new file left over from an earlier run is cleared before writing.
    QFile::remove(temporary);
    {
        QFile out(temporary);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = in.read(buffer, sizeof buffer);
            // A read error or a short write drops the partial copy, and n == 0 marks the end of
            // the source.
            if (n < 0 || (n > 0 && out.write(buffer, n) != n)) {
                out.close();
                QFile::remove(temporary);
                return false;
            }
            if (n == 0)
                break;
        }
        if (!out.flush()) {
            out.close();
            QFile::remove(temporary);
            return false;
        }
    }
    // WriteOwner is added so that a later update can replace this file again.
    QFile::setPermissions(temporary, QFile::permissions(source) | QFileDevice::WriteOwner);
    // A rename replaces the target in one step, also a program file that is running.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        // As a second try, the target is removed first, because QFile::rename will not overwrite
        // an existing file.
        QFile::remove(target);
        if (!QFile::rename(temporary, target)) {
            QFile::remove(temporary);
            return false;
        }
    }
    return true;
}

InstallReport Install_files(const QStringList& names, const QString& staging, const QString& programs,
                            int pauseMs) {
    InstallReport report;
    const QDir from(staging);
    const QDir to(programs);
    // Read-only targets become writable, so they can be replaced.
    for (const QString& name : names) {
        const QString target = to.filePath(name);
        if (QFileInfo::exists(target))
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
    // The first pause comes after all permission changes and before any copy.
    pause(pauseMs);
    const QString runner = runnerFileName();
    for (const QString& name : names) {
        if (name == runner)
            continue; // the runner stays where it runs from
        if (replaceFile(from.filePath(name), to.filePath(name)))
            report.copied << name;
        else
            report.failed << name;
    }
    pause(pauseMs);
    const QString setup = to.filePath(oasisSetupFileName());
    if (QFileInfo(setup).isFile())
        report.setupStarted = platform::startProgram(setup, platform::ShowWindow::Minimised);
    // Every listed name is removed from staging, including failed copies and the skipped runner.
    for (const QString& name : names)
        QFile::remove(from.filePath(name));
    return report;
}

} // namespace korvalo::update
