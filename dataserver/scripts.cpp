#include "dataserver/scripts.h"

#include "dataserver/file_ops.h"
#include "dataserver/query.h"
#include "dataserver/unique_fd.h"
#include "dataserver/validation.h"

#include <algorithm>
#include <vector>

namespace korvalo::dataserver {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// Enough for any number of messages of the same minute with the same name.
constexpr int kMaxNameSuffix = 1000;
// main.ini and the branch settings hold coded passwords.
constexpr mode_t kPrivateMode = 0600;

ScriptReply ok(std::string body = "OK") {
    return ScriptReply{200, std::move(body)};
}
ScriptReply refused(std::string_view why) {
    return ScriptReply{400, "ERROR " + std::string(why)};
}
ScriptReply storageFailed() {
    return ScriptReply{500, "ERROR storage failure"};
}
ScriptReply linkRefused() {
    return ScriptReply{403, "ERROR no regular file or folder of the tree"};
}

// The reply for a failed storage step.
ScriptReply failure(FsStatus status) {
    return status == FsStatus::NotAllowed ? linkRefused() : storageFailed();
}

std::string branchFileName(std::string_view key) {
    return std::string(key) + ".ini";
}

// The key of a file of an account for the lock table: its path in the served tree.
std::string fileKey(const std::string& folder, std::string_view sub, const std::string& name) {
    return "DATA/" + folder + "/" + (sub.empty() ? std::string() : std::string(sub) + "/") + name;
}

// The content of a file of an account, or the empty text when it (or its folder)
// does not exist; nothing when it is a link or cannot be read.
std::optional<std::string> contentOrEmpty(const Storage& storage, const std::string& folder,
                                          const std::vector<std::string>& sub, const std::string& name) {
    FsStatus status;
    const UniqueFd dir = storage.accountFolder(folder, sub, false, status);
    if (!dir.valid())
        return status == FsStatus::Missing ? std::optional<std::string>(std::string()) : std::nullopt;
    std::optional<std::string> content = readFileAt(dir.get(), name, status);
    if (!content && status == FsStatus::Missing)
        return std::string();
    return content;
}

// Replaces a file of an account under its lock: OK, or the failure.
ScriptReply replaceLocked(Storage& storage, const std::string& folder, const std::vector<std::string>& sub,
                          const std::string& name, std::string_view bytes, mode_t mode) {
    FsStatus status;
    const UniqueFd dir = storage.accountFolder(folder, sub, true, status);
    if (!dir.valid())
        return failure(status);
    const LockTable::Guard lock = storage.lockFile(fileKey(folder, sub.empty() ? "" : sub.front(), name));
    status = replaceFileAt(dir.get(), name, bytes, mode);
    return status == FsStatus::Ok ? ok() : failure(status);
}

// A folder named in a query: one path segment, and an account's folder.
bool isKnownFolder(const Storage& storage, std::string_view folder) {
    return isSafeSegment(folder) && storage.isAccountFolder(folder);
}

// A query "account<separator>branch key<separator>rest" of a known account with a
// valid branch key.
struct BranchQuery {
    std::string folder;
    std::string_view branchKey;
    std::string_view rest;
};

// Reads a branch query into out; the refusal when the query is malformed, the
// account unknown or the branch key invalid.
std::optional<ScriptReply> readBranchQuery(Storage& storage, std::string_view query,
                                           std::string_view separator, BranchQuery& out) {
    const auto parts = splitThree(query, separator);
    if (!parts)
        return refused("malformed query");
    std::optional<std::string> folder = storage.folderOfAccount(parts->first);
    if (!folder)
        return refused("unknown account");
    if (!isBranchKey(parts->second))
        return refused("invalid branch key");
    out = BranchQuery{std::move(*folder), parts->second, parts->rest};
    return std::nullopt;
}

// ---- reading scripts ------------------------------------------------------------

ScriptReply branchList(Storage& storage, std::string_view accountId, const char* fileName) {
    // An unknown account or a missing list answers with an empty body: the console
    // would take the lines of an error text for branch entries.
    const std::optional<std::string> folder = storage.folderOfAccount(accountId);
    if (!folder)
        return ok(std::string());
    // A list that is a link (or unreadable) counts as missing.
    return ok(contentOrEmpty(storage, *folder, {}, fileName).value_or(std::string()));
}

ScriptReply readMessages(Storage& storage, std::string_view accountId) {
    const std::optional<std::string> folder = storage.folderOfAccount(accountId);
    if (!folder)
        return refused("unknown account");
    FsStatus status;
    const UniqueFd dir = storage.accountFolder(*folder, {"mess"}, false, status);
    if (!dir.valid())
        return status == FsStatus::Missing ? ok(std::string()) : failure(status);
    std::optional<std::vector<std::string>> entries = listFolder(dir.get());
    if (!entries)
        return storageFailed();
    std::vector<std::string> names;
    for (std::string& name : *entries) {
        if (name.starts_with('.') || !name.ends_with(".ini") || !isRegularFileAt(dir.get(), name))
            continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    // The console cuts the last 4 characters (".ini") off every entry.
    std::string listing;
    for (const std::string& name : names)
        listing += name + "<br>";
    return ok(std::move(listing));
}

// ---- guest records --------------------------------------------------------------

ScriptReply addRecord(Storage& storage, std::string_view query) {
    BranchQuery q;
    if (const std::optional<ScriptReply> refusal = readBranchQuery(storage, query, ";", q))
        return *refusal;
    if (!isRecordLine(q.rest))
        return refused("invalid record line");

    FsStatus status;
    const UniqueFd dir = storage.accountFolder(q.folder, {"data"}, true, status);
    if (!dir.valid())
        return failure(status);
    const std::string name = branchFileName(q.branchKey);
    status = storage.appendLine(dir.get(), name, fileKey(q.folder, "data", name), q.rest);
    return status == FsStatus::Ok ? ok() : failure(status);
}

ScriptReply deleteRecord(Storage& storage, std::string_view query) {
    BranchQuery q;
    if (const std::optional<ScriptReply> refusal = readBranchQuery(storage, query, "---", q))
        return *refusal;
    if (!isIndexCode(q.rest))
        return refused("invalid index code");

    FsStatus status;
    const UniqueFd dir = storage.accountFolder(q.folder, {"data"}, false, status);
    if (!dir.valid())
        return status == FsStatus::Missing ? ok("ok") : failure(status);
    const std::string name = branchFileName(q.branchKey);
    const LockTable::Guard lock = storage.lockFile(fileKey(q.folder, "data", name));
    std::uint64_t size = 0;
    UniqueFd file = openFileAt(dir.get(), name, size, status);
    if (!file.valid())
        return status == FsStatus::Missing ? ok("ok") : failure(status);
    // A line's index code is its text before the first "---" (all of it without one).
    // Its first bytes tell: a "---" that starts after them leaves a longer text.
    const std::string_view code = q.rest;
    const std::optional<std::vector<FileSpan>> lines =
        findLines(file.get(), size, code.size() + 3,
                  [code](std::string_view head) { return head.substr(0, head.find("---")) == code; });
    if (!lines)
        return storageFailed();
    if (lines->empty())
        return ok("ok");
    status = replaceWithoutRangesAt(dir.get(), name, file.get(), size, *lines, defaultFileMode());
    if (status == FsStatus::Ok)
        storage.closeLater(std::move(file)); // the old file: its blocks are freed with this close
    return status == FsStatus::Ok ? ok("ok") : failure(status);
}

ScriptReply setTimestamp(Storage& storage, std::string_view query) {
    BranchQuery q;
    if (const std::optional<ScriptReply> refusal = readBranchQuery(storage, query, "---", q))
        return *refusal;
    if (q.rest.empty() || !isSingleLine(q.rest))
        return refused("invalid time stamp");
    return replaceLocked(storage, q.folder, {"timestamp"}, branchFileName(q.branchKey), q.rest,
                         defaultFileMode());
}

// ---- settings -------------------------------------------------------------------

ScriptReply setMainSettings(Storage& storage, std::string_view query) {
    const auto parts = splitTwo(query, ";");
    if (!parts)
        return refused("malformed query");
    if (!isKnownFolder(storage, parts->first))
        return refused("unknown folder");
    if (!isSingleLine(parts->rest))
        return refused("line break in settings");
    return replaceLocked(storage, std::string(parts->first), {}, "main.ini", parts->rest, kPrivateMode);
}

ScriptReply setBranchSettings(Storage& storage, std::string_view query) {
    const auto parts = splitThree(query, ";");
    if (!parts)
        return refused("malformed query");
    if (!isKnownFolder(storage, parts->first))
        return refused("unknown folder");
    if (!isBranchKey(parts->second))
        return refused("invalid branch key");
    if (!isSingleLine(parts->rest))
        return refused("line break in settings");
    return replaceLocked(storage, std::string(parts->first), {}, "x" + branchFileName(parts->second),
                         parts->rest, kPrivateMode);
}

// ---- messages -------------------------------------------------------------------

ScriptReply addMessage(Storage& storage, std::string_view query) {
    const auto parts = splitThree(query, ";");
    if (!parts)
        return refused("malformed query");
    const std::optional<std::string> folder = storage.folderOfAccount(parts->first);
    if (!folder)
        return refused("unknown account");
    if (!isMessageName(parts->second))
        return refused("invalid message name");

    FsStatus status;
    const UniqueFd dir = storage.accountFolder(*folder, {"mess"}, true, status);
    if (!dir.valid())
        return failure(status);
    // Two messages of the same minute to the same recipient share a name; the later
    // one gets "_2", "_3", ... instead of replacing the earlier one.
    const std::string name(parts->second);
    std::vector<std::string> names;
    names.reserve(kMaxNameSuffix);
    for (int n = 1; n <= kMaxNameSuffix; ++n)
        names.push_back((n == 1 ? name : name + "_" + std::to_string(n)) + ".ini");
    std::string used;
    status = publishNewFileAt(dir.get(), names, parts->rest, defaultFileMode(), used);
    if (status == FsStatus::Missing)
        return refused("too many messages of that name");
    return status == FsStatus::Ok ? ok() : failure(status);
}

ScriptReply deleteMessage(Storage& storage, std::string_view query) {
    const auto parts = splitTwo(query, ";");
    if (!parts)
        return refused("malformed query");
    if (!isKnownFolder(storage, parts->first))
        return refused("unknown folder");
    if (!isMessageName(parts->rest))
        return refused("invalid message name");

    FsStatus status;
    const UniqueFd dir = storage.accountFolder(std::string(parts->first), {"mess"}, false, status);
    if (!dir.valid())
        return status == FsStatus::Missing ? ok() : failure(status);
    status = removeFileAt(dir.get(), std::string(parts->rest) + ".ini");
    return status == FsStatus::Ok ? ok() : failure(status);
}

} // namespace

std::optional<ScriptReply> runScript(Storage& storage, std::string_view script, std::string_view query) {
    if (script == "showflics.cgi")
        return branchList(storage, query, "flics.ini");
    if (script == "showflicsID.cgi")
        return branchList(storage, query, "flicsID.ini");
    if (script == "addclientF.cgi")
        return addRecord(storage, query);
    if (script == "delclientF.cgi")
        return deleteRecord(storage, query);
    if (script == "timestampF.cgi")
        return setTimestamp(storage, query);
    if (script == "mainini.cgi")
        return setMainSettings(storage, query);
    if (script == "addfilialini.cgi")
        return setBranchSettings(storage, query);
    if (script == "readmess.cgi")
        return readMessages(storage, query);
    if (script == "addmess.cgi")
        return addMessage(storage, query);
    if (script == "delmess.cgi")
        return deleteMessage(storage, query);
    return std::nullopt;
}

} // namespace korvalo::dataserver
