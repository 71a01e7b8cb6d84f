/*
 * Manages the server's storage root: reads the accounts.ini registry, opens files of the served
 * tree for GET, appends lines to guest files and repairs the tree after a crash. open() sets
 * m_served and m_realServedRoot, which the other methods build on. Appends to one file go through
 * an AppendQueue that joins waiting lines into one write, made under lockFile and m_visibleLocks
 * so a reader taking a guest file's size sees whole lines only. Before its first append in a run,
 * a file gets a dot marker beside it; recover() uses markers left by a crash to cut torn tails,
 * and the destructor removes them after a clean stop.
 */
#include "dataserver/storage.h"

#include "dataserver/validation.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>

namespace korvalo::dataserver {

namespace {

// Stripped from the decoded URL path; the rest is resolved below m_served, the opened korvalo
// folder.
constexpr std::string_view kServedPrefix = "/korvalo/";
constexpr std::string_view kAppendMarkerSuffix = ".appending";

// Carriage returns count as blanks, so registry lines ending in CRLF parse like LF lines.
std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Refuses an empty segment (from "//" or a trailing slash) and a leading dot, which covers ".",
// "..", hidden files and every append marker. It also refuses a backslash or a NUL byte anywhere
// in the segment.
bool isServedSegment(std::string_view segment) {
    return !segment.empty() && segment.front() != '.' &&
           segment.find_first_of(std::string_view("\\\0", 2)) == std::string_view::npos;
}

// Nothing when the path cannot be resolved, e.g. when it does not exist.
std::optional<std::string> realPath(const std::string& p) {
    char buffer[PATH_MAX];
    if (::realpath(p.c_str(), buffer) == nullptr)
        return std::nullopt;
    return std::string(buffer);
}

// "DATA/acme/data/log.txt" gives the folders {"DATA", "acme", "data"} and the name "log.txt"; a
// key without a slash gives no folders and the whole key as the name.
std::vector<std::string> splitKey(const std::string& key, std::string& name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = key.find('/', start);
        if (slash == std::string::npos) {
            name = key.substr(start);
            return parts;
        }
        parts.push_back(key.substr(start, slash - start));
        start = slash + 1;
    }
}

// Guest files: DATA/<folder>/data/<name>.
bool isGuestFileKey(std::string_view key) {
    // "DATA/acme/data/log.txt" is a guest file key; "DATA/acme/data/sub/x" is not, because a slash
    // follows "data/" (slash + 6 is the first byte after it), and neither is
    // "DATA/acme/other.txt".
    if (!key.starts_with("DATA/"))
        return false;
    key.remove_prefix(5);
    const std::size_t slash = key.find('/');
    return slash != std::string_view::npos && key.substr(slash + 1).starts_with("data/") &&
           key.substr(slash + 6).find('/') == std::string_view::npos;
}

// Handles each entry by the first rule that fits: a temporary file is removed, an append marker is
// resolved, and a folder is searched in turn. The folder is synced at the end so the removals stay
// on disk.
void recoverFolder(int folder, int depth, Recovery& recovery) {
    const std::optional<std::vector<std::string>> names = listFolder(folder);
    if (!names || depth > 16)
        return;
    for (const std::string& name : *names) {
        if (isTemporaryName(name) && isRegularFileAt(folder, name)) {
            if (::unlinkat(folder, name.c_str(), 0) == 0)
                ++recovery.temporaryFilesRemoved;
            continue;
        }
        if (name.starts_with('.') && name.ends_with(kAppendMarkerSuffix) && isRegularFileAt(folder, name)) {
            // The marker ".log.txt.appending" names the file "log.txt": the leading dot and the
            // suffix are dropped.
            const std::string file = name.substr(1, name.size() - 1 - kAppendMarkerSuffix.size());
            struct stat before {};
            const bool had = ::fstatat(folder, file.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0;
            // A cut is counted only when the size really changed; the marker is removed either
            // way, since its file is now checked.
            if (had && cutTornTailAt(folder, file) == FsStatus::Ok) {
                struct stat after {};
                if (::fstatat(folder, file.c_str(), &after, AT_SYMLINK_NOFOLLOW) == 0 &&
                    after.st_size != before.st_size)
                    ++recovery.tornTailsCut;
            }
            ::unlinkat(folder, name.c_str(), 0);
            continue;
        }
        if (isFolderAt(folder, name)) {
            FsStatus status;
            UniqueFd sub = openFolder(folder, {name}, false, status);
            if (sub.valid())
                recoverFolder(sub.get(), depth + 1, recovery);
        }
    }
    ::fsync(folder);
}

} // namespace

// "log.txt" gives ".log.txt.appending". The leading dot keeps the marker from being served and
// from being read as a temporary name.
std::string appendMarkerName(const std::string& name) {
    return "." + name + std::string(kAppendMarkerSuffix);
}

// Each line is split at its first "---", and both sides are trimmed: "  ACC1 --- acme\r" gives id
// "ACC1" and folder "acme". Ids that appear twice are all kept, and folderOfAccount takes the
// first.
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

// ---- LockTable ------------------------------------------------------------------

LockTable::Guard::Guard(LockTable& table, std::string key)
    : m_table(table), m_key(std::move(key)), m_mutex(table.acquire(m_key)) {
    // acquire has already counted this guard as a user, so the entry stays while it waits here.
    // m_mutex is set after m_key because it is declared later, which lets its initialiser use
    // m_key.
    m_mutex->lock();
}

LockTable::Guard::~Guard() {
    // Unlocks before release, because release may erase the Entry that owns this mutex.
    m_mutex->unlock();
    m_table.release(m_key);
}

// Entries are held by unique_ptr, so the mutex address handed out stays valid when the map
// rehashes.
std::mutex* LockTable::acquire(const std::string& key) {
    const std::lock_guard<std::mutex> guard(m_guard);
    std::unique_ptr<Entry>& slot = m_entries[key];
    if (!slot)
        slot = std::make_unique<Entry>();
    ++slot->users;
    return &slot->mutex;
}

void LockTable::release(const std::string& key) {
    const std::lock_guard<std::mutex> guard(m_guard);
    const auto it = m_entries.find(key);
    // The entry goes when its last holder or waiter releases it, so the table holds only the keys
    // in use.
    if (it != m_entries.end() && --it->second->users == 0)
        m_entries.erase(it);
}

std::size_t LockTable::size() const {
    const std::lock_guard<std::mutex> guard(m_guard);
    return m_entries.size();
}

// ---- Storage --------------------------------------------------------------------

Storage::Storage(std::filesystem::path root) : m_root(std::move(root)) {}

Storage::~Storage() {
    {
        // Stopping under m_closeGuard wakes the closer, which closes what is still queued and then
        // ends.
        const std::lock_guard<std::mutex> guard(m_closeGuard);
        m_stopping = true;
    }
    m_closeWake.notify_all();
    if (m_closer.joinable())
        m_closer.join();
    // A clean stop: no append is under way any more.
    for (const std::string& key : m_marked) {
        std::string name;
        const std::vector<std::string> folders = splitKey(key, name);
        FsStatus status;
        const UniqueFd folder = openFolder(m_served.get(), folders, false, status);
        if (folder.valid())
            ::unlinkat(folder.get(), appendMarkerName(name).c_str(), 0);
    }
}

bool Storage::open(std::string& error) {
    const UniqueFd root(::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid()) {
        error = "storage root " + m_root.string() + " is no folder";
        return false;
    }
    FsStatus status;
    // The korvalo folder is opened, or created, without following a link; the open root descriptor
    // is closed again when root goes out of scope.
    m_served = openFolder(root.get(), {"korvalo"}, true, status);
    if (!m_served.valid()) {
        error = "cannot open " + servedRoot().string() + " (a link is not accepted)";
        return false;
    }
    // Stays empty when it cannot be resolved, and openServedFile then serves nothing.
    m_realServedRoot = realPath(servedRoot().string()).value_or(std::string());
    defaultFileMode(); // read the umask before any thread runs
    return true;
}

Recovery Storage::recover() {
    Recovery recovery;
    // Does nothing when open() did not succeed.
    if (m_served.valid())
        recoverFolder(m_served.get(), 0, recovery);
    return recovery;
}

std::vector<Account> Storage::accounts() const {
    // Reads the registry anew on each call; a missing root or file gives no accounts, not an
    // error.
    const UniqueFd root(::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    FsStatus status;
    const std::optional<std::string> text =
        root.valid() ? readFileAt(root.get(), "accounts.ini", status) : std::nullopt;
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

UniqueFd Storage::accountFolder(const std::string& folder, const std::vector<std::string>& sub, bool create,
                                FsStatus& status) const {
    // Folder names go DATA, the account folder, then each sub name, all below m_served.
    std::vector<std::string> names{"DATA", folder};
    names.insert(names.end(), sub.begin(), sub.end());
    return openFolder(m_served.get(), names, create, status);
}

std::shared_ptr<Storage::AppendQueue> Storage::joinQueue(const std::string& key) {
    const std::lock_guard<std::mutex> guard(m_queuesGuard);
    // Queues are shared_ptr, so a caller keeps its queue alive even after leaveQueue erased the
    // map entry.
    std::shared_ptr<AppendQueue>& slot = m_queues[key];
    if (!slot)
        slot = std::make_shared<AppendQueue>();
    ++slot->users;
    return slot;
}

void Storage::leaveQueue(const std::string& key) {
    const std::lock_guard<std::mutex> guard(m_queuesGuard);
    const auto it = m_queues.find(key);
    if (it != m_queues.end() && --it->second->users == 0)
        m_queues.erase(it);
}

// Makes the marker at most once per key in a run. appendLine calls this under lockFile(key), so
// the check and the later insert cannot race for one key. If the marker cannot be made, the key
// stays unmarked and the next append tries again.
void Storage::markAppending(int folder, const std::string& name, const std::string& key) {
    {
        const std::lock_guard<std::mutex> guard(m_markedGuard);
        if (m_marked.contains(key))
            return;
    }
    // The marker says that this file is appended to by a running server: after a
    // crash the start-up check cuts a torn last line off it. It goes at a clean stop.
    const UniqueFd marker(::openat(folder, appendMarkerName(name).c_str(),
                                   O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, defaultFileMode()));
    if (marker.valid()) {
        ::fsync(folder);
        const std::lock_guard<std::mutex> guard(m_markedGuard);
        m_marked.insert(key);
    }
}

FsStatus Storage::appendLine(int folder, const std::string& name, const std::string& key,
                             std::string_view line) {
    // Each PendingLine lives on its caller's stack, and the caller stays until done is set, so the
    // pointers in waiting stay valid. Example: A finds no writer and writes {A}; B and C queue
    // meanwhile; A marks itself done and wakes them; B takes {B, C}, writes both, marks both done;
    // C wakes already done and returns.
    const std::shared_ptr<AppendQueue> queue = joinQueue(key);
    PendingLine me{line};
    {
        std::unique_lock<std::mutex> lock(queue->mutex);
        queue->waiting.push_back(&me);
        while (!me.done) {
            if (queue->writing) {
                queue->finished.wait(lock);
                continue;
            }
            // No append running: this caller writes every line queued so far, its
            // own included, with one write and one sync. The others wait for it.
            queue->writing = true;
            std::vector<PendingLine*> batch;
            batch.swap(queue->waiting);
            lock.unlock();
            std::string bytes;
            for (const PendingLine* p : batch) {
                bytes += p->line;
                // Every line ends with CRLF.
                bytes += "\r\n";
            }
            FsStatus status;
            {
                const LockTable::Guard fileLock = lockFile(key);
                markAppending(folder, name, key);
                bool created = false;
                // m_visibleLocks is held only around the write, so openServedFile cannot take a
                // guest file's size between two halves of a batch.
                const LockTable::Guard visible(m_visibleLocks, key);
                status = appendToFileAt(folder, name, bytes, defaultFileMode(), created);
            }
            lock.lock();
            // Each line in a batch gets the status of the one write.
            for (PendingLine* p : batch) {
                p->status = status;
                p->done = true;
            }
            queue->writing = false;
            queue->finished.notify_all();
        }
    }
    leaveQueue(key);
    return me.status;
}

// The closer thread starts with the first call, under m_closeGuard. Closing happens in
// batch.clear() with the lock released, so new fds can be queued while the closes run.
void Storage::closeLater(UniqueFd fd) {
    const std::lock_guard<std::mutex> guard(m_closeGuard);
    m_toClose.push_back(std::move(fd));
    if (!m_closer.joinable()) {
        m_closer = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_closeGuard);
            for (;;) {
                m_closeWake.wait(lock, [this] { return m_stopping || !m_toClose.empty(); });
                if (m_toClose.empty())
                    return;
                std::vector<UniqueFd> batch;
                batch.swap(m_toClose);
                lock.unlock();
                batch.clear();
                lock.lock();
            }
        });
    }
    m_closeWake.notify_one();
}

std::optional<Storage::ServedFile> Storage::openServedFile(std::string_view urlPath) {
    // Returns nothing when open() has not resolved the served root.
    if (!urlPath.starts_with(kServedPrefix) || m_realServedRoot.empty())
        return std::nullopt;
    std::string_view rest = urlPath.substr(kServedPrefix.size());
    std::string candidate = servedRoot().string();
    // Checks each segment and builds the absolute candidate used by the slower way: "/korvalo/"
    // alone or "/korvalo/a//b" has an empty segment and is refused.
    for (;;) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (!isServedSegment(segment))
            return std::nullopt;
        candidate += '/';
        candidate += segment;
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }

    // A path without links opens in one step below the served tree.
    const std::string relative(urlPath.substr(kServedPrefix.size()));
    open_how how{};
    // O_NONBLOCK keeps the open from hanging on a FIFO; anything but a regular file is refused
    // after fstat.
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    {
        ServedFile file;
        file.path = relative;
        std::optional<LockTable::Guard> visible;
        // For a guest file the visible lock is held over the open and the fstat, so the size comes
        // from between two appends.
        if (isGuestFileKey(relative))
            visible.emplace(m_visibleLocks, relative); // the size taken between two appends
        const int fd =
            static_cast<int>(::syscall(SYS_openat2, m_served.get(), relative.c_str(), &how, sizeof how));
        if (fd >= 0) {
            file.fd = UniqueFd(fd);
            struct stat st {};
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
                return std::nullopt;
            file.size = static_cast<std::uint64_t>(st.st_size);
            return file;
        }
        // A missing file or a non-folder on the way is final. Any other failure goes on to the
        // slower way.
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        // ELOOP (a link on the way) or an older kernel: the careful way below.
    }

    // Symlinks are followed, but the target must still lie in the served tree and
    // must not be a hidden file there.
    const std::optional<std::string> real = realPath(candidate);
    // The trailing "/" makes sure a sibling such as "<root>/korvalo2" does not pass as inside the
    // tree.
    if (!real || !real->starts_with(m_realServedRoot + "/"))
        return std::nullopt;
    const std::string key = real->substr(m_realServedRoot.size() + 1);
    std::string_view inside = key;
    // The segments are checked again on the resolved key, so a link that points to a dot file or
    // folder inside the tree is refused.
    for (;;) {
        const std::size_t slash = inside.find('/');
        if (!isServedSegment(inside.substr(0, slash)))
            return std::nullopt;
        if (slash == std::string_view::npos)
            break;
        inside.remove_prefix(slash + 1);
    }
    ServedFile file;
    // Here the path is the resolved absolute one, unlike the relative path of the one-step open;
    // the caller uses it only for the extension.
    file.path = *real;
    if (isGuestFileKey(key)) {
        // The size taken between two appends ends after a whole line.
        const LockTable::Guard visible(m_visibleLocks, key);
        file.fd = openForReading(real->c_str(), file.size);
    } else {
        file.fd = openForReading(real->c_str(), file.size);
    }
    if (!file.fd.valid())
        return std::nullopt;
    return file;
}

} // namespace korvalo::dataserver
