#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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

// The storage root of the server:
//   <root>/accounts.ini          account registry, never served
//   <root>/korvalo/...           served tree
//   <root>/korvalo/DATA/<folder> the files of one account
class Storage {
public:
    explicit Storage(std::filesystem::path root);

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path servedRoot() const { return m_root / "korvalo"; }
    std::filesystem::path accountDir(std::string_view folder) const;

    // The folder of a known account; the registry is read anew on every call, so
    // accounts added while the server runs are known at once.
    std::optional<std::string> folderOfAccount(std::string_view accountId) const;
    bool isAccountFolder(std::string_view folder) const;

    // The lock that serialises every change of one file (or of one folder's names).
    std::mutex& lockFor(const std::filesystem::path& path);

    // Adds line to file through write, which gets every line queued for that file so
    // far (in arrival order) and must store them all in one change, holding
    // lockFor(file). Concurrent callers share one rewrite instead of each paying for
    // its own. Returns the result of the write that carried line.
    using BatchWriter = std::function<bool(const std::vector<std::string_view>& lines)>;
    bool appendBatched(const std::filesystem::path& file, std::string_view line, const BatchWriter& write);

    // The regular file that a GET of the decoded path urlPath ("/korvalo/...") serves:
    // no dot segment (no "..", no dot file or folder), no empty segment, and after
    // following symlinks still inside the served tree. Nothing otherwise.
    std::optional<std::filesystem::path> resolveServedFile(std::string_view urlPath) const;

private:
    struct PendingLine {
        std::string_view line;
        bool done = false;
        bool stored = false;
    };
    struct AppendQueue {
        std::mutex mutex;
        std::condition_variable finished;
        std::vector<PendingLine*> waiting;
        bool writing = false;
    };

    std::vector<Account> accounts() const;
    AppendQueue& appendQueueFor(const std::filesystem::path& file);

    std::filesystem::path m_root;
    std::mutex m_locksGuard;
    std::map<std::string, std::unique_ptr<std::mutex>> m_locks;
    std::map<std::string, std::unique_ptr<AppendQueue>> m_appendQueues;
};

} // namespace korvalo::dataserver
