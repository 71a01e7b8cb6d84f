#include "dataserver/file_ops.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace korvalo::dataserver {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports whether the close succeeded.
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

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

bool syncDirectory(const std::filesystem::path& dir) {
    FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.valid() && ::fsync(fd.get()) == 0;
}

std::filesystem::path parentOf(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

// Writes bytes into a new hidden temporary file beside target and syncs it.
// Returns its path, or nothing on failure (the temporary file is then gone).
std::optional<std::filesystem::path> writeTemporary(const std::filesystem::path& target,
                                                    std::string_view bytes) {
    const std::filesystem::path dir = parentOf(target);
    std::string pattern = (dir / ("." + target.filename().string() + ".tmp.XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd.valid())
        return std::nullopt;
    const std::filesystem::path tmp(name.data());
    const bool ok =
        ::fchmod(fd.get(), 0644) == 0 && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.close();
    if (!ok) {
        ::unlink(tmp.c_str());
        return std::nullopt;
    }
    return tmp;
}

} // namespace

std::optional<std::string> readRegularFile(const std::filesystem::path& file) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::string content;
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

bool isRegularFile(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool makeDirectories(const std::filesystem::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const std::filesystem::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir && !makeDirectories(parent))
        return false;
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    // The new folder must survive a crash as well as the file that goes into it.
    syncDirectory(parentOf(dir));
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    const std::optional<std::filesystem::path> tmp = writeTemporary(file, bytes);
    if (!tmp)
        return false;
    if (::rename(tmp->c_str(), file.c_str()) != 0) {
        ::unlink(tmp->c_str());
        return false;
    }
    return syncDirectory(parentOf(file));
}

PublishResult publishNewFile(const std::filesystem::path& file, std::string_view bytes) {
    const std::optional<std::filesystem::path> tmp = writeTemporary(file, bytes);
    if (!tmp)
        return PublishResult::Failed;
    // link() fails when the name is taken, so an existing file is never replaced.
    const int rc = ::link(tmp->c_str(), file.c_str());
    const int error = errno;
    ::unlink(tmp->c_str());
    if (rc != 0)
        return error == EEXIST ? PublishResult::Exists : PublishResult::Failed;
    return syncDirectory(parentOf(file)) ? PublishResult::Created : PublishResult::Failed;
}

bool removeFile(const std::filesystem::path& file) {
    if (::unlink(file.c_str()) != 0)
        return errno == ENOENT;
    return syncDirectory(parentOf(file));
}

} // namespace korvalo::dataserver
