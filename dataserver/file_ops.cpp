/*
 * Implements the POSIX file operations of the data server on descriptors of already opened
 * folders. Each path is walked name by name with O_NOFOLLOW. Writes go through a hidden temporary
 * file that is synced and then renamed or linked into place. Appends are written in place and cut
 * back when they fail. findLines and replaceWithoutRangesAt work as a pair: the first returns the
 * spans of matching lines from a file opened by openFileAt, and the second writes the file again
 * without those spans. The kernel copy switch is shared by every call in the process.
 */
#include "dataserver/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

namespace korvalo::dataserver {

namespace {

// The temporary name is "." + name + ".tmp." + six random characters. isTemporaryName depends on
// both of these constants.
constexpr std::string_view kTemporaryMark = ".tmp.";
constexpr std::size_t kTemporarySuffix = 6;
// The part of a file read at once when it is scanned or copied by hand.
constexpr std::size_t kPartBytes = std::size_t(1) << 20;
// Larger counts are split by the kernel anyway.
constexpr std::size_t kMaxKernelCopy = std::size_t(1) << 30;

// This is a process-wide switch that is only read when replaceWithoutRangesAt starts. Relaxed
// order is enough because the flag guards no other data.
std::atomic<bool> g_kernelCopy{true};

// ELOOP is what O_NOFOLLOW yields on a symbolic link, so a link maps to NotAllowed just like a
// wrong file type.
FsStatus statusOfErrno(int error) {
    switch (error) {
    case ENOENT:
        return FsStatus::Missing;
    case ELOOP:
    case ENOTDIR:
    case EISDIR:
        return FsStatus::NotAllowed;
    default:
        return FsStatus::Failed;
    }
}

// Loops on short writes and retries when a signal interrupts the call. Any other error fails the
// whole write.
bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Ok when name is missing or a regular file; NotAllowed for a link or anything else.
FsStatus checkReplaceable(int folder, const std::string& name) {
    // AT_SYMLINK_NOFOLLOW makes stat report a link as a link, so the S_ISREG test refuses it.
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? FsStatus::Ok : FsStatus::Failed;
    return S_ISREG(st.st_mode) ? FsStatus::Ok : FsStatus::NotAllowed;
}

// Picks from 62 letters and digits. The engine is thread_local and seeded once per thread, so
// concurrent threads do not share its state.
std::string randomSuffix() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string s;
    for (std::size_t i = 0; i < kTemporarySuffix; ++i)
        s += letters[random() % (sizeof letters - 1)];
    return s;
}

// A new hidden temporary file beside name, empty, with mode; its name goes to tmp.
UniqueFd createTemporary(int folder, const std::string& name, mode_t mode, std::string& tmp) {
    UniqueFd fd;
    // O_CREAT|O_EXCL|O_NOFOLLOW never opens an existing file or a link. EEXIST only means the
    // random name collided, so up to 100 new names are tried. Any other error gives up at once.
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        tmp = "." + name + std::string(kTemporaryMark) + randomSuffix();
        fd = UniqueFd(
            ::openat(folder, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.valid() && errno != EEXIST)
            return {};
    }
    // The umask may not take bits away from a file that must stay private.
    if (fd.valid() && ::fchmod(fd.get(), mode) != 0) {
        ::unlinkat(folder, tmp.c_str(), 0);
        return {};
    }
    return fd;
}

// Syncs and closes the temporary file tmp after filled told whether its content was
// written; it is removed when anything failed.
FsStatus finishTemporary(int folder, const std::string& tmp, UniqueFd& fd, bool filled) {
    // The return value of close is checked because it can report a write error that was delayed.
    // When anything fails, the descriptor is dropped before the name is unlinked.
    if (filled && ::fsync(fd.get()) == 0 && fd.close())
        return FsStatus::Ok;
    fd = UniqueFd();
    ::unlinkat(folder, tmp.c_str(), 0);
    return FsStatus::Failed;
}

// A new hidden temporary file beside name with bytes, synced; its name goes to tmp.
FsStatus writeTemporary(int folder, const std::string& name, std::string_view bytes, mode_t mode,
                        std::string& tmp) {
    UniqueFd fd = createTemporary(folder, name, mode, tmp);
    if (!fd.valid())
        return FsStatus::Failed;
    // The result of writeAll is passed on as filled, so a short write still removes the temporary
    // file.
    return finishTemporary(folder, tmp, fd, writeAll(fd.get(), bytes));
}

// Renames the finished temporary file tmp over name and syncs the folder.
FsStatus renameOver(int folder, const std::string& tmp, const std::string& name) {
    // rename() replaces a link of that name by the file, never writes through it.
    if (::renameat(folder, tmp.c_str(), folder, name.c_str()) != 0) {
        ::unlinkat(folder, tmp.c_str(), 0);
        return FsStatus::Failed;
    }
    // Syncing the folder makes the rename itself survive a crash, and not only the file content.
    return ::fsync(folder) == 0 ? FsStatus::Ok : FsStatus::Failed;
}

// pread of exactly count bytes at offset.
bool readAllAt(int fd, char* buffer, std::size_t count, std::uint64_t offset) {
    // A return of 0 from pread means the end of the file came before count bytes were read.
    while (count > 0) {
        const ssize_t n = ::pread(fd, buffer, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // an error, or the file is shorter than it was
        buffer += n;
        count -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Copies count bytes of in from inOffset to the end of out (at outOffset): by the
// kernel while it can, else read and written through buffer (made on first use).
bool copyRange(int in, std::uint64_t inOffset, int out, std::uint64_t& outOffset, std::uint64_t count,
               bool& kernel, std::unique_ptr<char[]>& buffer) {
    // kernel is passed by reference. Once one range falls back to read and write, the later ranges
    // of the same replaceWithoutRangesAt call skip the kernel copy. The offsets are passed
    // explicitly, so the file positions are never used.
    while (count > 0) {
        if (kernel) {
            loff_t from = static_cast<loff_t>(inOffset);
            loff_t to = static_cast<loff_t>(outOffset);
            const ssize_t n = ::copy_file_range(
                in, &from, out, &to, static_cast<std::size_t>(std::min<std::uint64_t>(count, kMaxKernelCopy)),
                0);
            if (n > 0) {
                inOffset += static_cast<std::uint64_t>(n);
                outOffset += static_cast<std::uint64_t>(n);
                count -= static_cast<std::uint64_t>(n);
                continue;
            }
            if (n == 0)
                return false; // the file is shorter than it was
            if (errno == EINTR)
                continue;
            // Not between these files or not on this kernel or file system: by hand.
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return false;
            kernel = false;
        }
        // The 1 MiB buffer is made at most once and then reused for every later range.
        if (!buffer)
            buffer = std::make_unique_for_overwrite<char[]>(kPartBytes);
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(count, kPartBytes));
        if (!readAllAt(in, buffer.get(), part, inOffset))
            return false;
        for (std::size_t done = 0; done < part;) {
            const ssize_t n = ::pwrite(out, buffer.get() + done, part - done, static_cast<off_t>(outOffset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
            outOffset += static_cast<std::uint64_t>(n);
        }
        inOffset += part;
        count -= part;
    }
    return true;
}

} // namespace

// The umask can only be read by setting it, so it is set to 0 and restored right away. The static
// local runs this only once. For example, a umask of 022 gives 0644.
mode_t defaultFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

UniqueFd openFolder(int base, const std::vector<std::string>& names, bool create, FsStatus& status) {
    // The base descriptor is duplicated so that the returned descriptor has its own owner and base
    // stays open. Each step replaces current with the next folder, and the previous one is closed.
    UniqueFd current(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    if (!current.valid()) {
        status = FsStatus::Failed;
        return {};
    }
    for (const std::string& name : names) {
        // Each name must be a single real component. Empty, ".", ".." or anything containing "/"
        // could leave the tree or skip a step of the walk.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
            status = FsStatus::NotAllowed;
            return {};
        }
        UniqueFd next(::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid() && errno == ENOENT && create) {
            // EEXIST is accepted when another process made the folder at the same moment. The
            // reopen below still uses O_NOFOLLOW, so a link put in its place is refused.
            if (::mkdirat(current.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
                status = FsStatus::Failed;
                return {};
            }
            // The new folder must survive a crash as well as the file that goes into it.
            ::fsync(current.get());
            next = UniqueFd(
                ::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        if (!next.valid()) {
            status = statusOfErrno(errno);
            return {};
        }
        current = std::move(next);
    }
    status = FsStatus::Ok;
    return current;
}

std::optional<std::string> readFileAt(int folder, const std::string& name, FsStatus& status) {
    // O_NONBLOCK keeps the open of a FIFO from blocking before fstat has refused it as not being a
    // regular file.
    UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        status = statusOfErrno(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        status = FsStatus::Failed;
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        status = FsStatus::NotAllowed;
        return std::nullopt;
    }
    std::string content;
    // st_size is only a hint for reserve. Reading goes on until EOF, so a file that grows in the
    // meantime is still read whole.
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            status = FsStatus::Failed;
            return std::nullopt;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    status = FsStatus::Ok;
    return content;
}

// The order is: refuse links and special files, write and sync the temporary file, then rename it
// over name.
FsStatus replaceFileAt(int folder, const std::string& name, std::string_view bytes, mode_t mode) {
    if (const FsStatus s = checkReplaceable(folder, name); s != FsStatus::Ok)
        return s;
    std::string tmp;
    if (const FsStatus s = writeTemporary(folder, name, bytes, mode, tmp); s != FsStatus::Ok)
        return s;
    return renameOver(folder, tmp, name);
}

UniqueFd openFileAt(int folder, const std::string& name, std::uint64_t& size, FsStatus& status) {
    UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        status = statusOfErrno(errno);
        return {};
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        status = FsStatus::Failed;
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        status = FsStatus::NotAllowed;
        return {};
    }
    size = static_cast<std::uint64_t>(st.st_size);
    status = FsStatus::Ok;
    return fd;
}

// Spans that touch are merged by take: matched lines [0,10) and [10,25) become one span [0,25).
// For a size of 0 the loop never runs and an empty list is returned.
std::optional<std::vector<FileSpan>> findLines(int fd, std::uint64_t size, std::size_t headSize,
                                               const std::function<bool(std::string_view head)>& match) {
    std::vector<FileSpan> found;
    const auto take = [&](std::uint64_t begin, std::uint64_t end, std::string_view head) {
        if (!match(head))
            return;
        if (!found.empty() && found.back().end == begin)
            found.back().end = end;
        else
            found.push_back(FileSpan{begin, end});
    };
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kPartBytes)));
    // A line that runs on beyond the part read: where it starts and its first bytes.
    bool open = false;
    std::uint64_t lineStart = 0;
    std::string pending;
    char last = 0; // the byte before the part
    for (std::uint64_t offset = 0; offset < size;) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(size - offset, kPartBytes));
        if (!readAllAt(fd, buffer.get(), count, offset))
            return std::nullopt;
        const char* const begin = buffer.get();
        const char* const end = begin + count;
        for (const char* p = begin; p < end;) {
            const auto* lf =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* stop = lf ? lf : end;
            // The fast path is for a line that starts and ends inside this part, so no copy into
            // pending is needed.
            if (!open && lf) {
                // The whole line lies in this part.
                std::size_t length = static_cast<std::size_t>(lf - p);
                // A CR right before the LF is left out of the head, but it stays inside the span,
                // which ends after the LF.
                if (length > 0 && lf[-1] == '\r')
                    --length;
                take(offset + static_cast<std::uint64_t>(p - begin),
                     offset + static_cast<std::uint64_t>(lf - begin) + 1,
                     std::string_view(p, std::min(length, headSize)));
                p = lf + 1;
                continue;
            }
            if (!open) {
                open = true;
                lineStart = offset + static_cast<std::uint64_t>(p - begin);
                pending.clear();
            }
            // pending keeps at most headSize bytes. The rest of a long line is followed only
            // through lineStart and the offsets.
            const std::size_t room = headSize - std::min(pending.size(), headSize);
            pending.append(p, std::min(room, static_cast<std::size_t>(stop - p)));
            if (!lf)
                break;
            // When the LF is the first byte of a part, the byte before it is the last byte of the
            // previous part. A CR ending part one and an LF starting part two are still seen as CR
            // LF.
            const char before = lf > begin ? lf[-1] : last;
            const std::uint64_t lfOffset = offset + static_cast<std::uint64_t>(lf - begin);
            std::uint64_t length = lfOffset - lineStart;
            if (length > 0 && before == '\r')
                --length;
            take(lineStart, lfOffset + 1,
                 std::string_view(pending).substr(
                     0, static_cast<std::size_t>(std::min<std::uint64_t>(length, headSize))));
            open = false;
            p = lf + 1;
        }
        // This is the carry for the CR check across parts. count is at least 1 here because offset
        // < size.
        last = end[-1];
        offset += count;
    }
    // A last line without an LF ends at size. A final CR is dropped from the head, so "abc\r" at
    // the end of the file matches as "abc".
    if (open) {
        std::uint64_t length = size - lineStart;
        if (length > 0 && last == '\r')
            --length;
        take(lineStart, size,
             std::string_view(pending).substr(
                 0, static_cast<std::size_t>(std::min<std::uint64_t>(length, headSize))));
    }
    return found;
}

// Only the gaps between the drops are copied. With drop {10,20},{30,35} and a size of 50, the
// bytes [0,10), [20,30) and [35,50) are written.
FsStatus replaceWithoutRangesAt(int folder, const std::string& name, int fd, std::uint64_t size,
                                const std::vector<FileSpan>& drop, mode_t mode) {
    std::string tmp;
    UniqueFd out = createTemporary(folder, name, mode, tmp);
    if (!out.valid())
        return FsStatus::Failed;
    // The switch is read once, so the whole call uses one way unless copyRange falls back.
    bool kernel = g_kernelCopy.load(std::memory_order_relaxed);
    std::unique_ptr<char[]> buffer;
    std::uint64_t written = 0;
    std::uint64_t from = 0;
    bool ok = true;
    for (const FileSpan& range : drop) {
        // Once ok is false, the && skips every later copy, and finishTemporary then removes the
        // temporary file.
        ok = ok && copyRange(fd, from, out.get(), written, range.begin - from, kernel, buffer);
        from = range.end;
    }
    ok = ok && copyRange(fd, from, out.get(), written, size - from, kernel, buffer);
    if (const FsStatus s = finishTemporary(folder, tmp, out, ok); s != FsStatus::Ok)
        return s;
    return renameOver(folder, tmp, name);
}

// The temporary file is named after the first candidate. Each linkat tries to give the same
// content another name, and the temporary name is unlinked whatever the outcome. result stays
// Missing only when every linkat failed with EEXIST.
FsStatus publishNewFileAt(int folder, const std::vector<std::string>& names, std::string_view bytes,
                          mode_t mode, std::string& name) {
    if (names.empty())
        return FsStatus::Missing;
    std::string tmp;
    if (const FsStatus s = writeTemporary(folder, names.front(), bytes, mode, tmp); s != FsStatus::Ok)
        return s;
    FsStatus result = FsStatus::Missing;
    for (const std::string& candidate : names) {
        // link() fails when the name is taken (a link of that name too), so an
        // existing file is never replaced.
        if (::linkat(folder, tmp.c_str(), folder, candidate.c_str(), 0) == 0) {
            name = candidate;
            result = FsStatus::Ok;
            break;
        }
        if (errno != EEXIST) {
            result = FsStatus::Failed;
            break;
        }
    }
    ::unlinkat(folder, tmp.c_str(), 0);
    // The folder is synced only when a link was made, because a failure left nothing new to keep.
    if (result == FsStatus::Ok && ::fsync(folder) != 0)
        result = FsStatus::Failed;
    return result;
}

// The name may vanish between stat and unlink. That ENOENT also counts as Ok, because the file is
// gone either way.
FsStatus removeFileAt(int folder, const std::string& name) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? FsStatus::Ok : FsStatus::Failed;
    if (!S_ISREG(st.st_mode))
        return FsStatus::NotAllowed;
    if (::unlinkat(folder, name.c_str(), 0) != 0)
        return errno == ENOENT ? FsStatus::Ok : FsStatus::Failed;
    return ::fsync(folder) == 0 ? FsStatus::Ok : FsStatus::Failed;
}

FsStatus appendToFileAt(int folder, const std::string& name, std::string_view bytes, mode_t mode,
                        bool& created) {
    created = false;
    // An existing file is opened first. The file is created with O_EXCL only on ENOENT, so created
    // is true only for a file this call made.
    UniqueFd fd(::openat(folder, name.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid() && errno == ENOENT) {
        fd = UniqueFd(::openat(folder, name.c_str(),
                               O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        created = fd.valid();
    }
    if (!fd.valid())
        return statusOfErrno(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return FsStatus::Failed;
    if (!S_ISREG(st.st_mode))
        return FsStatus::NotAllowed;
    std::string joined;
    std::string_view out = bytes;
    // For example, a file ending in "abc" gets "\r\n" before bytes, so its last line is not joined
    // with the first new one.
    if (st.st_size > 0) {
        char last = 0;
        if (::pread(fd.get(), &last, 1, st.st_size - 1) != 1)
            return FsStatus::Failed;
        if (last != '\n') {
            joined = "\r\n" + std::string(bytes);
            out = joined;
        }
    }
    // A newly created file also needs its folder synced so that its name survives a crash.
    if (writeAll(fd.get(), out) && ::fdatasync(fd.get()) == 0 && (!created || ::fsync(folder) == 0))
        return FsStatus::Ok;
    // Every line of a failed append is answered as failed, so none of it may stay: a
    // part of a line (a full disk took the rest) would become a line of its own with
    // the next append. The file goes back to what it was before.
    if (created) {
        ::unlinkat(folder, name.c_str(), 0);
        ::fsync(folder);
    } else if (::ftruncate(fd.get(), st.st_size) == 0) {
        ::fdatasync(fd.get());
    }
    return FsStatus::Failed;
}

// Searches backwards from the end in 4096-byte blocks for the last LF and truncates just after it.
// For a size of 10000 with the last LF at offset 9000, the file is cut to 9001 bytes. With no LF
// at all, end reaches 0 and the whole file is emptied.
FsStatus cutTornTailAt(int folder, const std::string& name) {
    UniqueFd fd(::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return statusOfErrno(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return FsStatus::NotAllowed;
    off_t end = st.st_size;
    char buffer[4096];
    while (end > 0) {
        const off_t start = end > off_t(sizeof buffer) ? end - off_t(sizeof buffer) : 0;
        const ssize_t n = ::pread(fd.get(), buffer, static_cast<std::size_t>(end - start), start);
        if (n != end - start)
            return FsStatus::Failed;
        const void* hit = ::memrchr(buffer, '\n', static_cast<std::size_t>(n));
        if (hit) {
            end = start + (static_cast<const char*>(hit) - buffer) + 1;
            break;
        }
        end = start;
    }
    // A file that is already empty or ends in an LF is left unchanged.
    if (end == st.st_size)
        return FsStatus::Ok;
    return ::ftruncate(fd.get(), end) == 0 && ::fsync(fd.get()) == 0 ? FsStatus::Ok : FsStatus::Failed;
}

UniqueFd openForReading(const char* path, std::uint64_t& size) {
    // This opens a full path with plain open and no O_NOFOLLOW, unlike the functions that work
    // from an open folder.
    UniqueFd fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

std::optional<std::vector<std::string>> listFolder(int folder) {
    // Opening "." gives a new descriptor, because fdopendir takes it over and closedir closes it,
    // while the caller's folder descriptor stays open.
    const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

bool isRegularFileAt(int folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool isFolderAt(int folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

void setKernelCopy(bool on) {
    g_kernelCopy.store(on, std::memory_order_relaxed);
}

// The shortest match is 13 bytes, for example ".a.tmp.Xy12Zq". The mark must sit exactly six bytes
// before the end.
bool isTemporaryName(std::string_view name) {
    if (!name.starts_with('.') || name.size() < 1 + kTemporaryMark.size() + kTemporarySuffix + 1)
        return false;
    const std::size_t mark = name.size() - kTemporarySuffix - kTemporaryMark.size();
    return name.substr(mark, kTemporaryMark.size()) == kTemporaryMark;
}

} // namespace korvalo::dataserver
