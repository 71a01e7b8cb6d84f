#pragma once

#include "blocks/guest_search.h"
#include "core/clock.h"
#include "core/recent_cache.h"
#include "core/server_address.h"
#include "io/account_config.h"
#include "io/data_server.h"
#include "io/local_folders.h"
#include "io/working_copy_writer.h"
#include "records/codec.h"
#include "records/guest_list.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace korvalo {

// The server's time stamp of a branch (changed) is later, to the second, than the
// download of the branch's data kept here (or there was none).
bool isNewerThanDownload(const LocalFolders& folders, const QString& branchKey, const QDateTime& changed);

// Loading of the branch list and of a branch's guest data from the server into the
// local copies (flics.ini, data\<key>.ini, clientdata.ini, download times in svr.ini).
//
// A request that did not complete leaves the local copies and the download time
// exactly as they were, so the console works on from its cache; a completed reply
// (also a server's error page) is stored as it came.
class GuestDataService {
public:
    GuestDataService(DataServer& server, AccountConfig account, LocalFolders folders, const Clock& clock);

    // Called with a status text that should be shown at once (meldung + repaint).
    std::function<void(const QString&)> onStatus;

    // Download_BranchList: showflics.cgi into flics.ini. False when the request did
    // not complete or the server answered with an error status (flics.ini unchanged).
    bool Download_BranchList();
    // The entries of flics.ini for lics and List2.
    QStringList Read_FilesLics() const;

    bool hasCache(const QString& branchKey) const;
    // The local date and time of the branch's last download; empty when there was none.
    QString downloadTime(const QString& branchKey) const;
    // Download_GuestData: data\<key>.ini := the server's file, download time := now.
    // False when the request did not complete or the server answered with an error
    // status (nothing changed).
    bool Download_GuestData(const QString& branchKey);
    // Downloads when the server's time stamp is later than the download time (to the
    // second). True when it downloaded new data into the cache; the caller goes on
    // with loadCache, which writes the working copy.
    bool refreshCache(const QString& branchKey);
    // Removes clientdata.ini (and filial.ini) as the branch registry load does.
    void removeWorkingFiles();

    // The guests of a branch's guest data file. The guests are decoded straight from
    // the file's bytes: the raw lines never become text (for a large branch that
    // would be most of the memory a load touches, about 130 MB for 100,000 guests).
    struct Loaded {
        GuestList guests; // spielerdata
        int skipped = 0;
        qsizetype rawLineCount = 0; // lines of the file
    };

    // The data part of choosing a branch: refreshCache when the branch has a cache
    // file, Download_GuestData otherwise; then loadCache. beforeDecode runs after the
    // server was asked and before the decoding (a caller lets go of the branch it had
    // there, so its memory serves the new one).
    Loaded loadBranch(const QString& branchKey, const std::function<void()>& beforeDecode = {});
    // The cache over the working copy, and the guests decoded from it, piece by piece
    // for a large branch.
    Loaded loadCache(const QString& branchKey);

    const LocalFolders& folders() const { return m_folders; }
    const AccountConfig& account() const { return m_account; }

    // loadCache writes the working copy on a thread of its own from the bytes it
    // decodes; every later use of clientdata.ini here waits for it first. This waits
    // for it now (for a reader outside this service).
    void waitForWorkingCopy() const;

    // The search index the window built for the guests of a branch kept decoded: kept
    // with them (and let go with them). Nothing when guests are not the branch's
    // guests as kept.
    const GuestSearchIndex* recentIndex(const QString& branchKey, const GuestList& guests);
    void keepIndex(const QString& branchKey, const GuestSearchIndex& index);

private:
    void status(const QString& text) const;

    DataServer& m_server;
    AccountConfig m_account;
    LocalFolders m_folders;
    ServerAddress m_address;
    const Clock& m_clock;
    mutable std::unique_ptr<WorkingCopyWriter> m_workingCopy; // the one being written
    // Branches decoded lately, with the fingerprint of the bytes they were decoded
    // from: choosing one again (the search in all branches goes through every branch)
    // takes its guests from here while the file holds the very same bytes. Large
    // branches are not kept; they would hold more memory than their decoding costs.
    struct Fingerprint {
        qint64 size = 0;
        ContentKey key;
        bool operator==(const Fingerprint&) const = default;
    };
    struct RecentBranch {
        Fingerprint fingerprint;
        Loaded loaded;
        GuestSearchIndex index; // empty until the window keeps one
    };
    // Branches of at most this many guests are kept decoded, this many together.
    static constexpr qsizetype kRecentGuestsEach = 10000;
    static constexpr qsizetype kRecentGuestsTotal = 150000;
    RecentCache<RecentBranch> m_recent{kRecentGuestsEach, kRecentGuestsTotal};
};

} // namespace korvalo
