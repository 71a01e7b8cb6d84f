/*
 * Reads what identifies a file's current version from the system, without reading its contents. On
 * Windows it opens a handle and queries GetFileInformationByHandle; elsewhere it calls stat().
 * Both fill the same five fields and turn times into nanoseconds, so two readings can be compared
 * with operator==.
 */
#include "platform/file_identity.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace korvalo::platform {

#ifdef Q_OS_WIN

std::optional<FileIdentity> fileIdentity(const QString& path) {
    // Access 0 asks only for metadata. FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too, and
    // the three sharing flags keep the handle from blocking other users of the file.
    const HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(h, &info);
    // The handle is closed before the result is checked, so both paths after a successful open
    // release it.
    CloseHandle(h);
    if (!ok)
        return std::nullopt;
    // Joins two 32-bit halves into one number: high 1 and low 5 give 4294967301.
    const auto join = [](DWORD high, DWORD low) { return (quint64(high) << 32) | low; };
    FileIdentity id;
    id.device = info.dwVolumeSerialNumber;
    id.file = join(info.nFileIndexHigh, info.nFileIndexLow);
    id.size = qint64(join(info.nFileSizeHigh, info.nFileSizeLow));
    // 100 ns steps.
    id.modifiedNs =
        qint64(join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)) * 100;
    id.changedNs = qint64(join(info.ftCreationTime.dwHighDateTime, info.ftCreationTime.dwLowDateTime)) * 100;
    return id;
}

#else

std::optional<FileIdentity> fileIdentity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    FileIdentity id;
    id.device = quint64(st.st_dev);
    id.file = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

#endif

} // namespace korvalo::platform
