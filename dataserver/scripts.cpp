#include "dataserver/scripts.h"

#include "dataserver/file_ops.h"
#include "dataserver/query.h"
#include "dataserver/validation.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace korvalo::dataserver {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCrLf = "\r\n";
// Enough for any number of messages of the same minute with the same name.
constexpr int kMaxNameSuffix = 10000;

ScriptReply ok(std::string body = "OK") {
    return ScriptReply{200, std::move(body)};
}
ScriptReply refused(std::string_view why) {
    return ScriptReply{400, "ERROR " + std::string(why)};
}
ScriptReply storageFailed() {
    return ScriptReply{500, "ERROR storage failure"};
}

std::string branchFileName(std::string_view key) {
    return std::string(key) + ".ini";
}

// The content of a file, or the empty text when it does not exist.
std::string contentOrEmpty(const fs::path& file) {
    return readRegularFile(file).value_or(std::string());
}

bool replaceFile(const fs::path& file, std::string_view bytes) {
    return makeDirectories(file.parent_path()) && writeFileAtomically(file, bytes);
}

// Replaces the file under its lock: OK, or the storage failure.
ScriptReply replaceLocked(Storage& storage, const fs::path& file, std::string_view bytes) {
    const std::lock_guard<std::mutex> lock(storage.lockFor(file));
    return replaceFile(file, bytes) ? ok() : storageFailed();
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
    return ok(contentOrEmpty(storage.accountDir(*folder) / fileName));
}

ScriptReply readMessages(Storage& storage, std::string_view accountId) {
    const std::optional<std::string> folder = storage.folderOfAccount(accountId);
    if (!folder)
        return refused("unknown account");
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(storage.accountDir(*folder) / "mess", ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with('.') || !name.ends_with(".ini") || !isRegularFile(it->path()))
            continue;
        names.push_back(name);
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

    const fs::path file = storage.accountDir(q.folder) / "data" / branchFileName(q.branchKey);
    const bool stored =
        storage.appendBatched(file, q.rest, [&file](const std::vector<std::string_view>& lines) {
            std::string content = contentOrEmpty(file);
            if (!content.empty() && content.back() != '\n')
                content += kCrLf; // a hand-made file without a final line end keeps its last line whole
            for (std::string_view line : lines) {
                content += line;
                content += kCrLf;
            }
            return replaceFile(file, content);
        });
    return stored ? ok() : storageFailed();
}

ScriptReply deleteRecord(Storage& storage, std::string_view query) {
    BranchQuery q;
    if (const std::optional<ScriptReply> refusal = readBranchQuery(storage, query, "---", q))
        return *refusal;
    if (!isIndexCode(q.rest))
        return refused("invalid index code");

    const fs::path file = storage.accountDir(q.folder) / "data" / branchFileName(q.branchKey);
    const std::lock_guard<std::mutex> lock(storage.lockFor(file));
    const std::optional<std::string> content = readRegularFile(file);
    if (!content)
        return ok("ok");
    std::string kept;
    kept.reserve(content->size());
    bool removed = false;
    std::string_view rest = *content;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view chunk = rest.substr(0, end == std::string_view::npos ? end : end + 1);
        rest.remove_prefix(chunk.size());
        std::string_view line = chunk;
        if (line.ends_with('\n'))
            line.remove_suffix(1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.substr(0, line.find("---")) == q.rest) {
            removed = true;
            continue;
        }
        kept += chunk;
    }
    if (removed && !replaceFile(file, kept))
        return storageFailed();
    return ok("ok");
}

ScriptReply setTimestamp(Storage& storage, std::string_view query) {
    BranchQuery q;
    if (const std::optional<ScriptReply> refusal = readBranchQuery(storage, query, "---", q))
        return *refusal;
    if (q.rest.empty() || !isSingleLine(q.rest))
        return refused("invalid time stamp");

    const fs::path file = storage.accountDir(q.folder) / "timestamp" / branchFileName(q.branchKey);
    return replaceLocked(storage, file, q.rest);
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

    const fs::path file = storage.accountDir(parts->first) / "main.ini";
    return replaceLocked(storage, file, parts->rest);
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

    const fs::path file = storage.accountDir(parts->first) / ("x" + branchFileName(parts->second));
    return replaceLocked(storage, file, parts->rest);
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

    const fs::path dir = storage.accountDir(*folder) / "mess";
    if (!makeDirectories(dir))
        return storageFailed();
    // Two messages of the same minute to the same recipient share a name; the later
    // one gets "_2", "_3", ... instead of replacing the earlier one.
    const std::string name(parts->second);
    for (int n = 1; n <= kMaxNameSuffix; ++n) {
        const std::string candidate = n == 1 ? name : name + "_" + std::to_string(n);
        switch (publishNewFile(dir / (candidate + ".ini"), parts->rest)) {
        case PublishResult::Created:
            return ok();
        case PublishResult::Exists:
            continue;
        case PublishResult::Failed:
            return storageFailed();
        }
    }
    return refused("too many messages of that name");
}

ScriptReply deleteMessage(Storage& storage, std::string_view query) {
    const auto parts = splitTwo(query, ";");
    if (!parts)
        return refused("malformed query");
    if (!isKnownFolder(storage, parts->first))
        return refused("unknown folder");
    if (!isMessageName(parts->rest))
        return refused("invalid message name");

    const fs::path file = storage.accountDir(parts->first) / "mess" / (std::string(parts->rest) + ".ini");
    return removeFile(file) ? ok() : storageFailed();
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
