#pragma once

#include <filesystem>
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

    // The regular file that a GET of the decoded path urlPath ("/korvalo/...") serves:
    // no dot segment (no "..", no dot file or folder), no empty segment, and after
    // following symlinks still inside the served tree. Nothing otherwise.
    std::optional<std::filesystem::path> resolveServedFile(std::string_view urlPath) const;

private:
    std::vector<Account> accounts() const;

    std::filesystem::path m_root;
    std::mutex m_locksGuard;
    std::map<std::string, std::unique_ptr<std::mutex>> m_locks;
};

} // namespace korvalo::dataserver
