// Writing an export over a file that may already be there, and clearing what killed exports and
// imports left behind.
//
// Invariants:
// - The target holds its old content or the whole new one, never a mix or a cut-off file: the
//   bytes go to a file beside it (same folder, so the same file system), are flushed to the
//   disk, and only then replace the target in one rename. A full disk or a killed process
//   leaves the target as it was.
// - The file beside it has no name while it is written where the file system allows that
//   (O_TMPFILE): a killed host leaves nothing behind. Elsewhere it is a hidden
//   ".export-<hex>.part", removed on every path the process survives.
// - The data folder's temporary databases (".export-<hex>.db", ".import-<hex>.db" and their
//   companions) are locked by the process that uses them for as long as it does; any of them
//   that nobody holds is a leftover of a killed host and may be removed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace dovrik::transfer {

// Replaces `target` (or creates it, readable by the user alone) with `bytes`; throws
// TransferError and leaves the target as it was when it cannot.
void replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// A temporary database "<dir>/.<purpose>-<hex>.db", locked while this object lives and removed
// with its companions when it goes.
class TemporaryDatabase {
  public:
    TemporaryDatabase(const std::filesystem::path& dir, std::string_view purpose);
    TemporaryDatabase(const TemporaryDatabase&) = delete;
    TemporaryDatabase& operator=(const TemporaryDatabase&) = delete;
    ~TemporaryDatabase();
    const std::filesystem::path& path() const { return path_; }
    void remove_companions() const noexcept;
    // Gives up the lock before the file is renamed into use: closing a descriptor of a file
    // drops every fcntl() lock the process holds on it, SQLite's included, so the lock must not
    // be closed once the file is a database in use.
    void release_lock() noexcept;

  private:
    std::filesystem::path path_;
    int lock_fd_ = -1;
};

// Removes the temporary databases in `dir` that no running process holds; returns how many
// files went. Never throws: a file that cannot be removed stays for the next start.
std::size_t remove_stale_temporaries(const std::filesystem::path& dir) noexcept;

}  // namespace dovrik::transfer
