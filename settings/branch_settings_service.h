#pragma once

#include "core/reply_rules.h"
#include "io/account_config.h"
#include "io/data_server.h"
#include "io/local_folders.h"
#include "settings/branch_settings_rules.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace korvalo {

// The texts of the branch settings, shown alike by the branch settings panel of the
// main window and by the ID console.
namespace branchtext {
QString hint();                         // title "Hinweis"
QString errorTitle();                   // title "Fehler"
QString chooseBranch();                 // saving without a chosen branch
QString noBranch();                     // fdetails before a branch is chosen
QString loading();                      // meldungs while a branch's file is fetched
QString notLoaded();                    // meldungs after a load that did not reach the server
QString notSavedUnloaded();             // saving after such a load
QString noConfiguration();              // the server has no file for the branch
QString emptyConfiguration();           // the server holds the branch's file empty (ID console)
QString uploaded();                     // "OK" to the upload
QString uploadFailed();                 // any other answer
QString unsendable(const QString& box); // a "," or a line break in a typed box
} // namespace branchtext

// The settings file of one branch: x<BranchKey>.ini in the account's folder on the
// server, and its local copy filial.ini, which holds the branch chosen last.
class BranchSettingsService {
public:
    BranchSettingsService(DataServer& server, AccountConfig account, LocalFolders folders);

    enum class Download {
        Loaded, // filial.ini holds the branch's file
        Empty,  // the server holds the file but it is empty: filial.ini stays absent
        NoFile, // the server says the file does not exist: filial.ini stays absent
        Failed, // no answer, a failure of the server or a page in place of the file: the
                // branch's settings are unknown and must not be saved over
    };
    // Deletes filial.ini and fetches the branch's file into it (every "," a line
    // break).
    Download download(const QString& branchKey);

    // filial.ini.
    QString localFile() const { return m_folders.filialIni(); }
    // Deletes filial.ini (no branch chosen).
    void forgetLocal();

    // Why the writes of a panel cannot be stored ("Hinweis" text): a "," or a line
    // break in a typed box would split the line on the server, a character
    // Windows-1252 cannot hold would be stored as "?". Nothing when they can.
    static std::optional<QString> refusal(const QList<SettingWrite>& writes);
    // Writes into filial.ini, in order. spelledKey: a key of [clients] whose line is
    // then spelled exactly so (the profile store keeps a key's first spelling).
    void storeLocally(const QList<SettingWrite>& writes, QStringView spelledKey = {});
    // Sends the whole filial.ini as the branch's file (addfilialini.cgi). Done only
    // for a success status with exactly "OK".
    reply::WriteOutcome upload(const QString& branchKey);

private:
    DataServer& m_server;
    AccountConfig m_account;
    LocalFolders m_folders;
};

} // namespace korvalo
