#pragma once

#include "dataserver/file_ops.h"
#include "dataserver/unique_fd.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace korvalo::dataserver {

// One line of accounts.ini: "AccountId---AccountFolder".
struct Account {
    std::string id;
    std::string folder;
};

// The accounts of a registry text; blank lines, lines without "---" and lines
// whose folder is no safe folder name are left out.
std::vector<Account> parseAccounts(std::string_view text);

// Mutexes by name that exist only while someone holds or waits for them, so the
// table stays as small as the number of files in use at one moment.
class LockTable {
public:
    class Guard {
    public:
        Guard(LockTable& table, std::string key);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        LockTable& m_table;
        std::string m_key;
        std::mutex* m_mutex;
    };

    std::size_t size() const;

private:
    struct Entry {
        std::mutex mutex;
        int users = 0;
    };
    std::mutex* acquire(const std::string& key);
    void release(const std::string& key);

    mutable std::mutex m_guard;
    std::unordered_map<std::string, std::unique_ptr<Entry>> m_entries;
};

// What the start-up check of the tree found and repaired.
struct Recovery {
    int temporaryFilesRemoved = 0;
    int tornTailsCut = 0;
};

// The storage root of the server:
//   <root>/accounts.ini          account registry, never served
//   <root>/korvalo/...           served tree
//   <root>/korvalo/DATA/<folder> the files of one account
// Every change inside the served tree goes through folders opened without following
// links (see file_ops.h).
class Storage {
public:
    explicit Storage(std::filesystem::path root);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Opens the served tree (creating korvalo/ when missing); false with error set.
    bool open(std::string& error);
    // Removes temporary files left by a crash and cuts the torn last line of guest
    // files whose append a crash interrupted. Run once before serving.
    Recovery recover();

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path servedRoot() const { return m_root / "korvalo"; }

    // The folder of a known account; the registry is read anew on every call, so
    // accounts added while the server runs are known at once.
    std::optional<std::string> folderOfAccount(std::string_view accountId) const;
    bool isAccountFolder(std::string_view folder) const;

    // The folder DATA/<folder>/<sub...> of an account, opened without following links.
    UniqueFd accountFolder(const std::string& folder, const std::vector<std::string>& sub, bool create,
                           FsStatus& status) const;

    // Serialises every change of one file (key: its path inside the served tree).
    LockTable::Guard lockFile(const std::string& key) { return LockTable::Guard(m_fileLocks, key); }

    // Adds line to the guest file name in folder (key as for lockFile). Lines queued
    // for the same file while an append runs are written together with one write and
    // one sync; every caller returns only when its line is on disk.
    FsStatus appendLine(int folder, const std::string& name, const std::string& key, std::string_view line);

    // A file that a GET of the decoded path urlPath ("/korvalo/...") serves: no dot
    // segment (no "..", no dot file or folder), no empty segment, and after following
    // symlinks still inside the served tree and a regular file. Guest files are
    // opened so that an append in progress is not seen half.
    struct ServedFile {
        UniqueFd fd;
        std::uint64_t size = 0;
        std::string path;
    };
    std::optional<ServedFile> openServedFile(std::string_view urlPath);

    // Closes fd on a thread of its own. The last close of a file that a replace took
    // the name of frees its blocks and cached pages (tens of milliseconds for a large
    // guest file), which no client has to wait for.
    void closeLater(UniqueFd fd);

private:
    struct PendingLine {
        std::string_view line;
        bool done = false;
        FsStatus status = FsStatus::Failed;
    };
    struct AppendQueue {
        std::mutex mutex;
        std::condition_variable finished;
        std::vector<PendingLine*> waiting;
        bool writing = false;
        int users = 0;
    };

    std::vector<Account> accounts() const;
    std::shared_ptr<AppendQueue> joinQueue(const std::string& key);
    void leaveQueue(const std::string& key);
    void markAppending(int folder, const std::string& name, const std::string& key);

    std::filesystem::path m_root;
    std::string m_realServedRoot;
    UniqueFd m_served;
    LockTable m_fileLocks;
    LockTable m_visibleLocks; // held while an append writes and while a reader takes the size
    std::mutex m_queuesGuard;
    std::unordered_map<std::string, std::shared_ptr<AppendQueue>> m_queues;
    std::mutex m_markedGuard;
    std::set<std::string> m_marked; // guest files with an append marker of this run
    std::mutex m_closeGuard;
    std::condition_variable m_closeWake;
    std::vector<UniqueFd> m_toClose;
    bool m_stopping = false;
    std::thread m_closer; // started with the first closeLater
};

// The marker beside a guest file that an append of a running server may be under way.
std::string appendMarkerName(const std::string& name);

} // namespace korvalo::dataserver
