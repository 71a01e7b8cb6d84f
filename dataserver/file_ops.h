#pragma once

// The few POSIX calls the data server needs to change files without ever leaving
// a torn one behind: every file is replaced by writing a temporary file beside it,
// syncing it and renaming it over the old one, and the folder is synced after the
// rename. Temporary files start with "." so they are never served or listed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvalo::dataserver {

// The whole content of a regular file; nothing when it is missing, not a regular
// file or cannot be read.
std::optional<std::string> readRegularFile(const std::filesystem::path& file);

// True when the path names an existing regular file (symlinks followed).
bool isRegularFile(const std::filesystem::path& file);

// Creates the folder and any missing parents; true when the folder exists afterwards.
bool makeDirectories(const std::filesystem::path& dir);

// Replaces (or creates) file with bytes: temporary file, fsync, rename, fsync of the
// folder. A crash at any moment leaves either the old or the new content.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

enum class PublishResult { Created, Exists, Failed };

// Creates file with bytes only when no file of that name exists, never replacing
// one; the content appears whole or not at all.
PublishResult publishNewFile(const std::filesystem::path& file, std::string_view bytes);

// Removes file and syncs its folder; true when the file is gone afterwards.
bool removeFile(const std::filesystem::path& file);

} // namespace korvalo::dataserver
