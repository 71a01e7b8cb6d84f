/*
 * Starts other programs without waiting for them. startProgram uses QProcess::startDetached.
 * startWatchedProgram uses posix_spawn, so the process stays a child that ProgramWatch can reap,
 * and startElevated uses the Windows runas verb. The file also tests for a running console and
 * writes one Windows registry value. Windows and POSIX code are chosen at compile time.
 */
#include "platform/programs.h"

#include "platform/single_instance.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <vector>
#endif

namespace korvalo::platform {

QString programFile(const QString& pathWithoutSuffix) {
#ifdef Q_OS_WIN
    return pathWithoutSuffix + QStringLiteral(".exe");
#else
    return pathWithoutSuffix;
#endif
}

bool startProgram(const QString& path, ShowWindow show, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProgram(path);
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
#ifdef Q_OS_WIN
    // The modifier runs just before process creation and passes the window state through the
    // startup info; STARTF_USESHOWWINDOW makes wShowWindow take effect.
    process.setCreateProcessArgumentsModifier([show](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = show == ShowWindow::Minimised   ? SW_SHOWMINIMIZED
                                         : show == ShowWindow::Maximised ? SW_SHOWMAXIMIZED
                                                                         : SW_SHOWNORMAL;
    });
#else
    Q_UNUSED(show);
#endif
    // startDetached returns only success, so no pid is handed on for watching.
    return process.startDetached();
}

#ifndef Q_OS_WIN
namespace {

// Turns a posix_spawn error number into a German reason; numbers not listed fall back to the
// system's own text.
QString startError(int error) {
    switch (error) {
    case ENOENT:
        return QStringLiteral("Datei nicht gefunden");
    case EACCES:
    case EPERM:
        return QStringLiteral("keine Berechtigung zum Ausführen");
    case ENOEXEC:
        return QStringLiteral("kein ausführbares Programm");
    case EISDIR:
        return QStringLiteral("ein Ordner, kein Programm");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace
#endif

WatchedStart startWatchedProgram(const QString& path, const QProcessEnvironment& environment,
                                 const QString& errorLog) {
#ifdef Q_OS_WIN
    Q_UNUSED(errorLog);
    // -1 marks a start that worked but cannot be watched; 0 with a reason marks a failed start.
    if (startProgram(path, ShowWindow::Normal, environment))
        return {-1, {}};
    return {0, QStringLiteral("Start verweigert")};
#else
    const QByteArray program = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QByteArray log = QFile::encodeName(errorLog);
    // The environment as the new program gets it.
    const QStringList variables =
        (environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : environment).toStringList();
    // envBytes owns the bytes and envp only points into them, so envBytes must stay alive and
    // unchanged until posix_spawn returns; envp ends with a null pointer.
    std::vector<QByteArray> envBytes;
    envBytes.reserve(size_t(variables.size()));
    for (const QString& v : variables)
        envBytes.push_back(v.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& v : envBytes)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    QByteArray arg0 = program;
    // The program path is the only argument (argument zero), followed by the terminating null.
    char* argv[] = {arg0.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The child starts in the program's own folder, as startProgram's children do.
    posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    if (!log.isEmpty())
        posix_spawn_file_actions_addopen(&actions, 2, log.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    // A session of its own: the console's end (or its terminal's) does not end it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // posix_spawn returns the error number itself. A missing program, for example, gives ENOENT
    // and is reported as "Datei nicht gefunden".
    const int error = posix_spawn(&pid, program.constData(), &actions, &attributes, argv, envp.data());
    // Both objects are destroyed on either outcome, once the call has used them.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return {0, startError(error)};
    return {qint64(pid), {}};
#endif
}

bool startElevated(const QString& path) {
#ifdef Q_OS_WIN
    const std::wstring file = QFileInfo(path).absoluteFilePath().replace(u'/', u'\\').toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"runas", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW signals success with a value above 32; lower values are error codes.
    return result > 32;
#else
    // A desktop program needs no root rights here; the console never asks for them.
    return startProgram(path);
#endif
}

bool consoleRunning(const QString& instance) {
#ifdef Q_OS_WIN
    Q_UNUSED(instance);
    // The caption is the constant that every console window carries, so FindWindowW also finds a
    // hidden console.
    const std::wstring caption = QString::fromUtf16(kConsoleCaption).toStdWString();
    return FindWindowW(nullptr, caption.c_str()) != nullptr;
#else
    return isConsoleRunning(instance);
#endif
}

void excludeFromVirtualisation() {
#ifdef Q_OS_WIN
    HKEY key = nullptr;
    // RegCreateKeyExW opens the key when it already exists. Without write access to
    // HKEY_LOCAL_MACHINE the call fails, and the function returns without writing.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\luafv\\Parameters", 0,
                        nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    static const wchar_t value[] = L"mdb ini";
    // The 7 characters, without a terminating zero.
    RegSetValueExW(key, L"ExcludedExtensionsAdd", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   DWORD(7 * sizeof(wchar_t)));
    RegCloseKey(key);
#endif
}

} // namespace korvalo::platform
