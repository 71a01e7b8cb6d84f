/*
 * Decides whether an update is offered and fetches it. Check_update reads main_n.ini from the
 * server and compares its body with the running build's tag. Download_Update rejects an unsafe
 * tag, a tag older than runningTag, or a missing public key before anything is fetched. It then
 * downloads <vers>.exe into tempFolder and verifies it with readUpdatePackageFile. It deletes the
 * download and stages the contained files in the same folder, and result.runner names the staged
 * runner. updatesFromPackageManager lets callers skip all of this for folders a package manager
 * owns.
 */
#include "updater/update_check.h"

#include "core/reply_rules.h"
#include "core/server_address.h"
#include "updater/update_package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvalo {

UpdateCheckResult Check_update(DataServer& server, const AccountConfig& account, QStringView versionTag) {
    const Reply reply = server.Get_Text(ServerAddress(account.base).updateFile(u"main_n.ini"));
    // A reply that is not data becomes an empty body, so a failed request and an empty manifest
    // both lead to Failed with an empty vers.
    const QString body = reply::isData(reply) ? reply.text : QString();
    if (reply::isBadManifest(body))
        return {UpdateCheckResult::State::Failed, QString()};
    // The comparison is exact, so a trailing newline or space in the body makes a different tag,
    // and the build is offered an update.
    if (body == versionTag)
        return {UpdateCheckResult::State::Current, body};
    return {UpdateCheckResult::State::Offered, body};
}

bool updatesFromPackageManager(const QString& programFolder) {
    const QFileInfo folder(programFolder);
    // A folder that does not exist is not package managed, so the normal update path stays on.
    if (!folder.isDir())
        return false;
    // The marker decides even for a writable folder; without it, a folder the user cannot write to
    // counts as package managed.
    if (QFileInfo::exists(QDir(programFolder).filePath(QString::fromUtf16(kPackageManagedMarker))))
        return true;
    return !folder.isWritable();
}

DownloadResult Download_Update(DataServer& server, const AccountConfig& account, const QString& vers,
                               const QString& tempFolder, const QByteArray& publicKey,
                               QStringView runningTag) {
    DownloadResult result;
    if (!update::isSafeTag(vers)) {
        result.reason =
            QStringLiteral("Das angebotene Update \"%1\" hat kein zulässiges Kennzeichen; es wird "
                           "nicht geladen.")
                .arg(QString(vers)
                         .replace(u'\n', QStringLiteral("\\n"))
                         .replace(u'\r', QStringLiteral("\\r")));
        return result;
    }
    if (update::isOlderTag(vers, runningTag)) {
        result.reason = QStringLiteral("Das angebotene Update %1 ist älter als die laufende Version %2; es "
                                       "wird nicht geladen.")
                            .arg(vers, runningTag.toString());
        return result;
    }
    if (publicKey.isEmpty()) {
        result.reason = QStringLiteral("Für Updates ist kein Schlüssel eingerichtet (account.ini, Abschnitt "
                                       "[update], Wert key). Ohne ihn wird kein Update ausgeführt.");
        return result;
    }
    makePrivateFolder(tempFolder);
    const QString file = QDir(tempFolder).filePath(vers + QStringLiteral(".exe"));
    if (!server.Download_File(ServerAddress(account.base).updateFile(vers + QStringLiteral(".exe")), file)) {
        QFile::remove(file);
        // A failed download returns with an empty reason, so only the status line reports it, and
        // any partial file is removed first.
        return result;
    }
    const update::PackageContent content = update::readUpdatePackageFile(file, publicKey, vers);
    // The package itself is never run nor installed.
    QFile::remove(file);
    if (!content.ok) {
        result.reason = QStringLiteral("Das geladene Update wurde verworfen: %1").arg(content.error);
        return result;
    }
    QString error;
    if (!update::stageFiles(content.files, tempFolder, &error)) {
        // The staging error is passed on unchanged as the reason.
        result.reason = error;
        return result;
    }
    result.ok = true;
    result.runner = QDir(tempFolder).filePath(update::runnerFileName());
    return result;
}

} // namespace korvalo
