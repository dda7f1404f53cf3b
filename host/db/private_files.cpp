/*
 * Creates the account's folders and sets owner-only modes on folders and files, then flushes
 * folder entries to disk; each failure that is reported becomes a DbError carrying the system's
 * message for errno.
 */
#include "db/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "db/db_error.hpp"

namespace dovrik::db {
namespace {

namespace fs = std::filesystem;

// Reads errno only when it throws, so no call may run between the failing call and this one
// without saving and restoring errno.
[[noreturn]] void fail_errno() {
    throw DbError::filesystem(std::generic_category().message(errno));
}

}  // namespace

void create_private_directories(const fs::path& dir) {
    std::vector<fs::path> missing;
    std::error_code error;
    // Climbs from `dir` toward the root and gathers each missing level, stopping at the first one
    // that exists.
    for (fs::path at = dir; !at.empty() && !fs::exists(at, error); at = at.parent_path()) {
        if (error) throw DbError::filesystem(error.message());
        missing.push_back(at);
        // The root is its own parent, so this ends the climb there.
        if (at == at.parent_path()) break;
    }
    // Creates the outermost missing level first: for a/b/c with only a present, missing is [a/b/c,
    // a/b], so a/b is made before a/b/c.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) fail_errno();
        ::chmod(it->c_str(), 0700);  // mkdir's mode passes through the umask
    }
    if (!fs::is_directory(dir, error)) {
        throw DbError::filesystem(
            (error ? error : std::make_error_code(std::errc::not_a_directory)).message());
    }
    ::chmod(dir.c_str(), 0700);
}

void make_private(const fs::path& file) noexcept {
    ::chmod(file.c_str(), 0600);
}

void sync_directory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail_errno();
    const int synced = ::fsync(fd);
    // close() may overwrite errno, so fsync's error is kept and reported.
    const int saved = errno;
    ::close(fd);
    if (synced != 0) {
        errno = saved;
        fail_errno();
    }
}

}  // namespace dovrik::db
