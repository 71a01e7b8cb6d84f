/*
 * Fetches, stores and uploads the settings file of one branch, and turns a server reply into one
 * of four download results. The local copy filial.ini, whose path comes from the folders given to
 * the constructor, is the state that every call shares. download deletes it and only writes it
 * again when the server sent real content. storeLocally then writes checked panel values into it,
 * and upload sends the whole file back. So refusal should pass before storeLocally, and download
 * should have returned Loaded before any upload, or an upload would send whatever filial.ini
 * holds.
 */
#include "settings/branch_settings_service.h"

#include "core/cp1252.h"
#include "core/server_address.h"
#include "io/data_server.h"
#include "io/profile_store.h"

#include <QFile>

namespace korvalo {

namespace branchtext {

QString hint() {
    return QStringLiteral("Hinweis");
}
QString errorTitle() {
    return QStringLiteral("Fehler");
}
QString chooseBranch() {
    return QStringLiteral("Bitte zuerst Filiale auswählen.");
}
QString noBranch() {
    return QStringLiteral("keine Filial ausgewählt");
}
QString loading() {
    return QStringLiteral("Moment bitte... Konfiguration wird geladen.");
}
QString notLoaded() {
    return QStringLiteral("Der Server ist nicht erreichbar - die Einstellungen dieser Filiale "
                          "wurden nicht geladen. Bitte die Filiale erneut auswählen.");
}
QString notSavedUnloaded() {
    return QStringLiteral("Die Einstellungen dieser Filiale wurden nicht geladen (Server nicht "
                          "erreichbar) und werden daher nicht gespeichert. Bitte die Filiale "
                          "erneut auswählen.");
}
QString noConfiguration() {
    return QStringLiteral("Keine Konfiguration gefunden.");
}
QString emptyConfiguration() {
    return QStringLiteral("Keine Konfiguration gefunden. Bitte Zugangsdaten OASIS eingeben und speichern.");
}
QString uploaded() {
    return QStringLiteral("Die Daten wurden erfolgreich an den Server gesenden und stehen nach "
                          "dem Neustart der Filial-Software zur Verfügung.");
}
QString uploadFailed() {
    return QStringLiteral("Fehler beim Upload !!!");
}
// The typed-in text replaces %1. For box "a,b" the message reads: Das Feld "a,b" darf kein Komma
// und keinen Zeilenumbruch enthalten.
QString unsendable(const QString& box) {
    return QStringLiteral("Das Feld \"%1\" darf kein Komma und keinen Zeilenumbruch enthalten.").arg(box);
}

} // namespace branchtext

namespace {

QString readText(const QString& file) {
    QFile f(file);
    // A missing or unreadable file gives an empty string rather than an error, so callers work on
    // empty text.
    return f.open(QIODevice::ReadOnly) ? fromCp1252(f.readAll()) : QString();
}

} // namespace

BranchSettingsService::BranchSettingsService(DataServer& server, AccountConfig account, LocalFolders folders)
    : m_server(server), m_account(std::move(account)), m_folders(std::move(folders)) {}

void BranchSettingsService::forgetLocal() {
    QFile::remove(localFile());
}

BranchSettingsService::Download BranchSettingsService::download(const QString& branchKey) {
    // Deleting first means that after NoFile, Empty or Failed no copy of the previously chosen
    // branch remains to be edited or uploaded as this branch's settings.
    forgetLocal();
    // For branchKey "17" this asks for x17.ini in the account's folder.
    const Reply reply = m_server.Get_Text(
        ServerAddress(m_account.base)
            .accountFile(m_account.folder, QStringLiteral("x") + branchKey + QStringLiteral(".ini")));
    // Only a reply that says the file is missing may stand for "no settings"; without
    // an answer, with a failure of the server or a page in place of the file, the
    // branch's real settings are unknown.
    if (reply::isMissingFile(reply))
        return Download::NoFile;
    // Any reply that is neither a missing-file answer nor data counts as Failed, and filial.ini
    // stays deleted.
    if (!reply::isData(reply))
        return Download::Failed;
    // Text made only of spaces or line breaks also counts as Empty, and nothing is written.
    if (reply.text.trimmed().isEmpty())
        return Download::Empty;
    // filialIniFromReply converts the reply's text, and Save_Reply stores it at the local path.
    Save_Reply(filialIniFromReply(reply.text), localFile());
    return Download::Loaded;
}

std::optional<QString> BranchSettingsService::refusal(const QList<SettingWrite>& writes) {
    // The comma and line-break check runs first, so a value that fails both checks gets the
    // unsendable message.
    if (const std::optional<SettingWrite> bad = unsendableSetting(writes))
        return branchtext::unsendable(bad->typedIn);
    if (const std::optional<SettingWrite> bad = unstorableSetting(writes))
        return unstorableSettingText(*bad);
    return std::nullopt;
}

void BranchSettingsService::storeLocally(const QList<SettingWrite>& writes, QStringView spelledKey) {
    const QString file = localFile();
    // Each write goes to the file on disk one by one, in the order of the list.
    for (const SettingWrite& w : writes)
        ProfileStore::Write_Profile(file, w.section, w.key, w.value);
    // The file is read back only after all writes, so the key's spelling is fixed on the final
    // content and then written back whole as Windows-1252.
    if (!spelledKey.isEmpty())
        writeFileAtomically(file, toCp1252(withKeySpelling(readText(file), u"clients", spelledKey)));
}

reply::WriteOutcome BranchSettingsService::upload(const QString& branchKey) {
    // The query is the account folder, ";", the branch key, then the converted file text. An
    // absent filial.ini sends only the folder and the key.
    const QString query = m_account.folder + u';' + branchKey + branchUploadText(readText(localFile()));
    const Reply reply = m_server.Get_Text(ServerAddress(m_account.base).script(u"addfilialini.cgi", query));
    // Only a reply whose text is exactly "OK" yields Done.
    return reply::writeOutcome(reply, reply::isExactOK);
}

} // namespace korvalo
