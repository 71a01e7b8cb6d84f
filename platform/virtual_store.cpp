/*
 * Lists and deletes the files, hidden and system ones included, in a user's virtualised copies of
 * the local data folder. virtualStoreFolders builds the three paths from a users root and a user
 * name. Clear_VirtualStore empties each of them with removeFilesIn, which lists the folder again
 * afterwards to return what is left.
 */
#include "platform/virtual_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvalo::platform {

namespace {
constexpr QDir::Filters kFiles = QDir::Files | QDir::Hidden | QDir::System;
}

QStringList filesIn(const QString& folder) {
    QStringList files;
    // The list is sorted by name; a missing folder gives an empty list.
    for (const QFileInfo& info : QDir(folder).entryInfoList(kFiles, QDir::Name))
        files << info.absoluteFilePath();
    return files;
}

QStringList removeFilesIn(const QString& folder) {
    // Failed removals are not reported here; the second listing shows them.
    for (const QString& file : filesIn(folder))
        QFile::remove(file);
    return filesIn(folder);
}

QStringList virtualStoreFolders(const QString& usersRoot, const QString& userName) {
    // A user name is one folder name; anything that could leave the users root is none.
    if (userName.isEmpty() || userName == u"." || userName == u".." || userName.contains(u'/') ||
        userName.contains(u'\\'))
        return {};
    // Separators become forward slashes and a trailing slash is added, so "C:\Users" and
    // "C:/Users/" give the same prefix "C:/Users/".
    QString root = QDir::fromNativeSeparators(usersRoot);
    if (!root.endsWith(u'/'))
        root += u'/';
    const QString store =
        root + userName + QStringLiteral("/AppData/Local/VirtualStore/ProgramData/NORDAX/korvalo/");
    return {store + QStringLiteral("data/"), store, store + QStringLiteral("log/")};
}

void Clear_VirtualStore(const QString& usersRoot, const QString& userName) {
    for (const QString& folder : virtualStoreFolders(usersRoot, userName))
        removeFilesIn(folder);
}

void Clear_VirtualStore(const QString& userName) {
#ifdef Q_OS_WIN
    Clear_VirtualStore(QStringLiteral("C:/Users/"), userName);
#else
    Q_UNUSED(userName);
#endif
}

} // namespace korvalo::platform
