#pragma once

// The POSIX calls the data server changes files with. Every path below the served
// tree is walked one name at a time from an open folder (openat), and no name is
// ever followed when it is a symbolic link: a write or delete touches only regular
// files and folders of the tree. Files are replaced by writing a hidden temporary
// file beside them (".<name>.tmp.XXXXXX"), syncing it and renaming it over the old
// one; the folder is synced after the rename. Appends go in place with one write
// of whole lines and a sync.

#include "dataserver/unique_fd.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvalo::dataserver {

enum class FsStatus {
    Ok,
    Missing,    // the name (or a folder on the way) does not exist
    NotAllowed, // a symbolic link, or not a regular file / folder where one is needed
    Failed,     // any other error of the system
};

// Opens the folder base/names[0]/names[1]/... without following links; with create,
// missing folders are made (mode from the umask) and their parents synced.
UniqueFd openFolder(int base, const std::vector<std::string>& names, bool create, FsStatus& status);

// The whole content of the regular file name in folder; Missing, NotAllowed (a link
// or no regular file) or Failed otherwise.
std::optional<std::string> readFileAt(int folder, const std::string& name, FsStatus& status);

// Replaces (or creates) the regular file name in folder with bytes, giving it mode:
// temporary file, fsync, rename, fsync of the folder. A crash at any moment leaves
// the old or the new content. A link or special file of that name is refused.
FsStatus replaceFileAt(int folder, const std::string& name, std::string_view bytes, mode_t mode);

// Creates a file with bytes under the first free name of names, never replacing an
// existing file: the content is written and synced once and then linked under one
// name after the other until one is free. name receives the name used. Missing when
// every name was taken.
FsStatus publishNewFileAt(int folder, const std::vector<std::string>& names, std::string_view bytes,
                          mode_t mode, std::string& name);

// The bytes [begin, end) of a file.
struct FileSpan {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// Opens the regular file name in folder for reading without following a link; its
// size goes to size. Missing, NotAllowed (a link or no regular file) or Failed.
UniqueFd openFileAt(int folder, const std::string& name, std::uint64_t& size, FsStatus& status);

// The lines of the open file fd of size bytes for which match is true, each with its
// line end, in file order (lines next to each other as one range); nothing when the
// file cannot be read. match gets the line's first bytes, at most headSize, without
// the line end (LF, CR LF, or a CR that ends the file; the last line may have none).
// The file is read in parts into one buffer, so no line costs memory of its own.
std::optional<std::vector<FileSpan>> findLines(int fd, std::uint64_t size, std::size_t headSize,
                                               const std::function<bool(std::string_view head)>& match);

// Replaces the regular file name in folder, open as fd with size bytes, by its bytes
// without the ranges drop (in file order, not overlapping): a temporary file gets
// the ranges between them, copied by the kernel (read and written where it cannot
// copy between the two files), then fsync, rename and fsync of the folder, as
// replaceFileAt. When the copy fails (a full disk), the temporary file goes and the
// old file stays as it was.
FsStatus replaceWithoutRangesAt(int folder, const std::string& name, int fd, std::uint64_t size,
                                const std::vector<FileSpan>& drop, mode_t mode);

// Removes the regular file name and syncs the folder; Ok also when it was gone.
FsStatus removeFileAt(int folder, const std::string& name);

// Appends bytes (whole lines) to the regular file name in one write with O_APPEND,
// then fdatasync. A file that does not end in a line end (written by hand) first gets
// CR LF, so its last line stays whole. created tells whether the file was new. When
// the write or the sync fails (a full disk), the file is cut back to its length before
// the append (a file the append created is removed), so no part of the lines stays.
FsStatus appendToFileAt(int folder, const std::string& name, std::string_view bytes, mode_t mode,
                        bool& created);

// Cuts a last line that has no line end (an append torn by a crash) off the file.
FsStatus cutTornTailAt(int folder, const std::string& name);

// Opens the regular file for reading; its size goes to size.
UniqueFd openForReading(const char* path, std::uint64_t& size);

// The names in folder (no "." or ".."); nothing when it cannot be read.
std::optional<std::vector<std::string>> listFolder(int folder);

// True when name in folder is a regular file (not followed when it is a link).
bool isRegularFileAt(int folder, const std::string& name);
bool isFolderAt(int folder, const std::string& name);

// Whether replaceWithoutRangesAt lets the kernel copy (copy_file_range); false makes
// it read and write as where the kernel cannot, for the tests of that way.
void setKernelCopy(bool on);

// True for the name of a temporary file that a replace left behind.
bool isTemporaryName(std::string_view name);

// 0666 without the bits of the process's umask; read once.
mode_t defaultFileMode();

} // namespace korvalo::dataserver
