#include "dataserver/storage.h"

#include "dataserver/file_ops.h"
#include "dataserver/validation.h"

#include <climits>
#include <cstdlib>

namespace korvalo::dataserver {

namespace {

constexpr std::string_view kServedPrefix = "/korvalo/";

std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool isServedSegment(std::string_view segment) {
    return !segment.empty() && segment.front() != '.' &&
           segment.find_first_of(std::string_view("\\\0", 2)) == std::string_view::npos;
}

std::optional<std::string> realPath(const std::filesystem::path& p) {
    char buffer[PATH_MAX];
    if (::realpath(p.c_str(), buffer) == nullptr)
        return std::nullopt;
    return std::string(buffer);
}

} // namespace

std::vector<Account> parseAccounts(std::string_view text) {
    std::vector<Account> result;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t sep = line.find("---");
        if (sep == std::string_view::npos)
            continue;
        const std::string_view id = trimmed(line.substr(0, sep));
        const std::string_view folder = trimmed(line.substr(sep + 3));
        if (id.empty() || !isSafeSegment(folder))
            continue;
        result.push_back(Account{std::string(id), std::string(folder)});
    }
    return result;
}

Storage::Storage(std::filesystem::path root) : m_root(std::move(root)) {}

std::filesystem::path Storage::accountDir(std::string_view folder) const {
    return servedRoot() / "DATA" / std::string(folder);
}

std::vector<Account> Storage::accounts() const {
    const std::optional<std::string> text = readRegularFile(m_root / "accounts.ini");
    return text ? parseAccounts(*text) : std::vector<Account>();
}

std::optional<std::string> Storage::folderOfAccount(std::string_view accountId) const {
    for (const Account& a : accounts()) {
        if (a.id == accountId)
            return a.folder;
    }
    return std::nullopt;
}

bool Storage::isAccountFolder(std::string_view folder) const {
    for (const Account& a : accounts()) {
        if (a.folder == folder)
            return true;
    }
    return false;
}

std::mutex& Storage::lockFor(const std::filesystem::path& path) {
    const std::lock_guard<std::mutex> guard(m_locksGuard);
    std::unique_ptr<std::mutex>& slot = m_locks[path.lexically_normal().string()];
    if (!slot)
        slot = std::make_unique<std::mutex>();
    return *slot;
}

Storage::AppendQueue& Storage::appendQueueFor(const std::filesystem::path& file) {
    const std::lock_guard<std::mutex> guard(m_locksGuard);
    std::unique_ptr<AppendQueue>& slot = m_appendQueues[file.lexically_normal().string()];
    if (!slot)
        slot = std::make_unique<AppendQueue>();
    return *slot;
}

bool Storage::appendBatched(const std::filesystem::path& file, std::string_view line,
                            const BatchWriter& write) {
    AppendQueue& queue = appendQueueFor(file);
    PendingLine me{line};
    std::unique_lock<std::mutex> lock(queue.mutex);
    queue.waiting.push_back(&me);
    while (!me.done) {
        if (queue.writing) {
            queue.finished.wait(lock);
            continue;
        }
        // No rewrite running: this caller writes every line queued so far, its own
        // included. The others sleep until it is done.
        queue.writing = true;
        std::vector<PendingLine*> batch;
        batch.swap(queue.waiting);
        lock.unlock();
        std::vector<std::string_view> lines;
        lines.reserve(batch.size());
        for (const PendingLine* p : batch)
            lines.push_back(p->line);
        bool stored = false;
        {
            const std::lock_guard<std::mutex> fileLock(lockFor(file));
            stored = write(lines);
        }
        lock.lock();
        for (PendingLine* p : batch) {
            p->stored = stored;
            p->done = true;
        }
        queue.writing = false;
        queue.finished.notify_all();
    }
    return me.stored;
}

std::optional<std::filesystem::path> Storage::resolveServedFile(std::string_view urlPath) const {
    if (!urlPath.starts_with(kServedPrefix))
        return std::nullopt;
    std::string_view rest = urlPath.substr(kServedPrefix.size());
    std::filesystem::path candidate = servedRoot();
    for (;;) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (!isServedSegment(segment))
            return std::nullopt;
        candidate /= std::string(segment);
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }

    // Symlinks are followed, but the target must still lie in the served tree and
    // must not be a hidden file there.
    const std::optional<std::string> base = realPath(servedRoot());
    const std::optional<std::string> real = realPath(candidate);
    if (!base || !real || !real->starts_with(*base + "/"))
        return std::nullopt;
    std::string_view inside = std::string_view(*real).substr(base->size() + 1);
    for (;;) {
        const std::size_t slash = inside.find('/');
        if (!isServedSegment(inside.substr(0, slash)))
            return std::nullopt;
        if (slash == std::string_view::npos)
            break;
        inside.remove_prefix(slash + 1);
    }
    if (!isRegularFile(*real))
        return std::nullopt;
    return std::filesystem::path(*real);
}

} // namespace korvalo::dataserver
