#include "io/local_folders.h"

#include <QDir>

namespace korvalo {

namespace {

QString withSlash(QString path) {
    path = QDir::fromNativeSeparators(path);
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// A branch key names a file: keep it to one harmless path segment.
QString safeFileName(QStringView name) {
    QString out;
    out.reserve(name.size());
    for (QChar c : name)
        out += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : QChar(u'_');
    return out;
}

} // namespace

LocalFolders::LocalFolders(QString root) : m_root(withSlash(std::move(root))) {}

LocalFolders LocalFolders::fromEnvironment() {
#ifdef Q_OS_WIN
    return LocalFolders(QStringLiteral("C:/ProgramData/NORDAX/korvalo/"));
#else
    const QString home = qEnvironmentVariable("KORVALO_HOME");
    if (!home.isEmpty())
        return LocalFolders(home);
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (xdg.isEmpty())
        xdg = QDir::homePath() + QStringLiteral("/.local/share");
    return LocalFolders(withSlash(xdg) + QStringLiteral("NORDAX/korvalo/"));
#endif
}

QString LocalFolders::branchCache(QStringView branchKey) const {
    return dataFolder() + safeFileName(branchKey) + QStringLiteral(".ini");
}

} // namespace korvalo
