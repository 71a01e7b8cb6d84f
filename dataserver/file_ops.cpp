#include "dataserver/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace korvalo::dataserver {

namespace {

constexpr std::string_view kTemporaryMark = ".tmp.";
constexpr std::size_t kTemporarySuffix = 6;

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
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? FsStatus::Ok : FsStatus::Failed;
    return S_ISREG(st.st_mode) ? FsStatus::Ok : FsStatus::NotAllowed;
}

std::string randomSuffix() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string s;
    for (std::size_t i = 0; i < kTemporarySuffix; ++i)
        s += letters[random() % (sizeof letters - 1)];
    return s;
}

// A new hidden temporary file beside name with bytes, synced; its name goes to tmp.
FsStatus writeTemporary(int folder, const std::string& name, std::string_view bytes, mode_t mode,
                        std::string& tmp) {
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        tmp = "." + name + std::string(kTemporaryMark) + randomSuffix();
        fd = UniqueFd(
            ::openat(folder, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.valid() && errno != EEXIST)
            return FsStatus::Failed;
    }
    if (!fd.valid())
        return FsStatus::Failed;
    // The umask may not take bits away from a file that must stay private.
    const bool ok =
        ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.close();
    if (!ok) {
        ::unlinkat(folder, tmp.c_str(), 0);
        return FsStatus::Failed;
    }
    return FsStatus::Ok;
}

} // namespace

mode_t defaultFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

UniqueFd openFolder(int base, const std::vector<std::string>& names, bool create, FsStatus& status) {
    UniqueFd current(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    if (!current.valid()) {
        status = FsStatus::Failed;
        return {};
    }
    for (const std::string& name : names) {
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
            status = FsStatus::NotAllowed;
            return {};
        }
        UniqueFd next(::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid() && errno == ENOENT && create) {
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

FsStatus replaceFileAt(int folder, const std::string& name, std::string_view bytes, mode_t mode) {
    if (const FsStatus s = checkReplaceable(folder, name); s != FsStatus::Ok)
        return s;
    std::string tmp;
    if (const FsStatus s = writeTemporary(folder, name, bytes, mode, tmp); s != FsStatus::Ok)
        return s;
    // rename() replaces a link of that name by the file, never writes through it.
    if (::renameat(folder, tmp.c_str(), folder, name.c_str()) != 0) {
        ::unlinkat(folder, tmp.c_str(), 0);
        return FsStatus::Failed;
    }
    return ::fsync(folder) == 0 ? FsStatus::Ok : FsStatus::Failed;
}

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
    if (result == FsStatus::Ok && ::fsync(folder) != 0)
        result = FsStatus::Failed;
    return result;
}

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
    if (st.st_size > 0) {
        char last = 0;
        if (::pread(fd.get(), &last, 1, st.st_size - 1) != 1)
            return FsStatus::Failed;
        if (last != '\n') {
            joined = "\r\n" + std::string(bytes);
            out = joined;
        }
    }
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
    if (end == st.st_size)
        return FsStatus::Ok;
    return ::ftruncate(fd.get(), end) == 0 && ::fsync(fd.get()) == 0 ? FsStatus::Ok : FsStatus::Failed;
}

UniqueFd openForReading(const char* path, std::uint64_t& size) {
    UniqueFd fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

std::optional<std::vector<std::string>> listFolder(int folder) {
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

bool isTemporaryName(std::string_view name) {
    if (!name.starts_with('.') || name.size() < 1 + kTemporaryMark.size() + kTemporarySuffix + 1)
        return false;
    const std::size_t mark = name.size() - kTemporarySuffix - kTemporaryMark.size();
    return name.substr(mark, kTemporaryMark.size()) == kTemporaryMark;
}

} // namespace korvalo::dataserver
