#pragma once

#include <QString>

#include <optional>
#include <tuple>

namespace korvalo::platform {

// What tells one version of a file from another without reading it: the file
// itself (device and file number), its size and its change times to the
// nanosecond. A file replaced through a rename, or written to, has another identity.
struct FileIdentity {
    quint64 device = 0;
    quint64 file = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileIdentity& other) const {
        return std::tie(device, file, size, modifiedNs, changedNs) ==
               std::tie(other.device, other.file, other.size, other.modifiedNs, other.changedNs);
    }
};

// Nothing for a file that does not exist or cannot be looked at.
std::optional<FileIdentity> fileIdentity(const QString& path);

} // namespace korvalo::platform
