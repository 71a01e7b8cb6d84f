#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvalo {

bool makePrivateFolder(const QString& folder) {
    constexpr QFileDevice::Permissions kOwnerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QString target = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    for (QString at = target; !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    for (const QString& dir : std::as_const(missing)) {
        // Made with the mode, so it is never open to others, not even for a moment.
        if (!QDir().mkdir(dir, kOwnerOnly) && !QFileInfo(dir).isDir())
            return false;
    }
    const QFileInfo info(target);
    if (!info.isDir())
        return false;
    if ((info.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser |
                                QFileDevice::ExeUser)) != QFileDevice::Permissions())
        QFile::setPermissions(target, kOwnerOnly); // a folder of others stays as it is
    return true;
}

} // namespace korvalo
