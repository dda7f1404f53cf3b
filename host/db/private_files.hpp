// Folders and files of the account's data are the user's alone: folders 0700, files 0600,
// whatever the process umask says.
#pragma once

#include <filesystem>

namespace dovrik::db {

// Creates `dir` and any missing parents as 0700 and sets `dir` itself to 0700 (an existing one
// from an older version is tightened). Throws DbError (file system).
void create_private_directories(const std::filesystem::path& dir);

// Sets an existing file to 0600. A file that is missing or not ours is left as it is: the
// data must stay reachable even where its mode cannot be changed.
void make_private(const std::filesystem::path& file) noexcept;

// Flushes a folder's entries (a rename or a new name in it) to the disk. Throws DbError.
void sync_directory(const std::filesystem::path& dir);

}  // namespace dovrik::db
