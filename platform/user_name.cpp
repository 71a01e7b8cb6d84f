/*
 * Reads the logged-on user's name: GetUserNameW on Windows; elsewhere the effective user's
 * password entry, then $USER as a fallback. The result is cut to at most kMaxUserName characters.
 */
#include "platform/user_name.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace korvalo::platform {

namespace {
constexpr qsizetype kMaxUserName = 254;
}

QString getUserName() {
    QString name;
#ifdef Q_OS_WIN
    wchar_t buffer[255];
    DWORD size = 255;
    if (GetUserNameW(buffer, &size) && size > 0)
        name = QString::fromWCharArray(buffer, int(size) - 1); // size counts the NUL
#else
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        name = QString::fromLocal8Bit(entry->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
#endif
    // left() leaves shorter names whole and an empty name empty.
    return name.left(kMaxUserName);
}

} // namespace korvalo::platform
