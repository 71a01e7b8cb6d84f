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

// True for the name of a temporary file that a replace left behind.
bool isTemporaryName(std::string_view name);

// 0666 without the bits of the process's umask; read once.
mode_t defaultFileMode();

} // namespace korvalo::dataserver
