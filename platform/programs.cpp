#include "platform/programs.h"

#include "platform/single_instance.h"

#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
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
    process.setCreateProcessArgumentsModifier([show](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = show == ShowWindow::Minimised   ? SW_SHOWMINIMIZED
                                         : show == ShowWindow::Maximised ? SW_SHOWMAXIMIZED
                                                                         : SW_SHOWNORMAL;
    });
#else
    Q_UNUSED(show);
#endif
    return process.startDetached();
}

bool startElevated(const QString& path) {
#ifdef Q_OS_WIN
    const std::wstring file = QFileInfo(path).absoluteFilePath().replace(u'/', u'\\').toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"runas", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
#else
    // A desktop program needs no root rights here; the console never asks for them.
    return startProgram(path);
#endif
}

bool consoleRunning(const QString& instance) {
#ifdef Q_OS_WIN
    Q_UNUSED(instance);
    const std::wstring caption = QString::fromUtf16(kConsoleCaption).toStdWString();
    return FindWindowW(nullptr, caption.c_str()) != nullptr;
#else
    return isConsoleRunning(instance);
#endif
}

void excludeFromVirtualisation() {
#ifdef Q_OS_WIN
    HKEY key = nullptr;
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
