/*
 * Replaces a file in one step and manages the locked temporary databases kept beside the account's
 * data. replace_file writes the bytes to an unnamed O_TMPFILE in the target's folder, or to a
 * hidden ".export-<hex>.part" when that open fails, flushes them, gives the file a name and
 * renames it over the target, then syncs the folder. NameOnDisk unlinks that name on any throw
 * before the rename, and Descriptor closes the file on every path. TemporaryDatabase holds an
 * flock on its own file for its whole life, and remove_stale_temporaries deletes every matching
 * file whose lock nobody holds.
 */
#include "data_transfer/replace_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <string>

#include "data_transfer/transfer_error.hpp"
#include "db/db_error.hpp"
#include "db/private_files.hpp"
#include "dovrik/crypto.hpp"

namespace dovrik::transfer {
namespace {

namespace fs = std::filesystem;

// Suffixes of the files SQLite keeps beside a database; the destructor appends them to remove the
// companions, and the sweep strips them to find the database that owns a companion.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Callers copy errno into a local first whenever a close or unlink could overwrite it before this
// call.
[[noreturn]] void fail_with(int error) {
    throw TransferError::filesystem(std::strerror(error));
}

// An open descriptor, closed when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports whether closing succeeded (a delayed write error shows here).
    bool close() {
        // fd_ becomes -1 before closing, so the destructor never closes the same number a second
        // time.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// A name beside the target that will be removed unless it is handed on by rename.
class NameOnDisk {
  public:
    NameOnDisk() = default;
    explicit NameOnDisk(fs::path path) : path_(std::move(path)) {}
    NameOnDisk(const NameOnDisk&) = delete;
    NameOnDisk& operator=(const NameOnDisk&) = delete;
    // Swapping hands the old path to the moved-from object, which unlinks it when it goes; in
    // replace_file the assigned-to object is still empty at both assignments, so nothing is
    // unlinked early.
    NameOnDisk& operator=(NameOnDisk&& other) noexcept {
        std::swap(path_, other.path_);
        return *this;
    }
    ~NameOnDisk() {
        // An empty path means the name was released or never set.
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    const fs::path& path() const { return path_; }
    void release() { path_.clear(); }

  private:
    fs::path path_;
};

fs::path folder_of(const fs::path& target) {
    // A bare name such as "out.dovrik" has no parent, so "." is used; the temporary stays on the
    // target's file system, which the rename needs.
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

fs::path part_name(const fs::path& folder) {
    // Eight random bytes give sixteen hex digits; O_EXCL below fails rather than reuse a name that
    // already exists.
    return folder / (".export-" + crypto::hex_encode(crypto::random_bytes(8)) + ".part");
}

void write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop resumes at `done`; EINTR retries without
    // advancing.
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail_with(errno);
        }
        done += static_cast<std::size_t>(written);
    }
}

}  // namespace

void replace_file(const fs::path& target, std::span<const std::uint8_t> bytes) {
    const fs::path folder = folder_of(target);
    NameOnDisk named;
    // Without a name until it is complete, where the file system can; a named hidden file
    // elsewhere.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // Where O_TMPFILE is refused, the named fallback below is used instead.
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        named = NameOnDisk(part_name(folder));
        fd = ::open(named.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            // The O_EXCL open failed, so the name may belong to another file; releasing it keeps
            // the destructor from unlinking it.
            named.release();
            fail_with(error);
        }
    }
    Descriptor file(fd);
    write_all(file.get(), bytes);
    // The data reaches the disk before the file gets a name, so the rename can never publish bytes
    // that are not yet stored.
    if (::fsync(file.get()) != 0) fail_with(errno);
    if (unnamed) {
        named = NameOnDisk(part_name(folder));
        // linkat through /proc/self/fd with AT_SYMLINK_FOLLOW links the unnamed file into the
        // folder under a random name, after which both branches rename the same way.
        const std::string self = "/proc/self/fd/" + std::to_string(file.get());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.path().c_str(), AT_SYMLINK_FOLLOW) !=
            0) {
            const int error = errno;
            named.release();
            fail_with(error);
        }
    }
    // close can report a delayed write error; checking it before the rename keeps a failed write
    // from replacing the target.
    if (!file.close()) fail_with(errno);
    // On failure `named` still owns the part name, so it is unlinked and the target keeps its old
    // content.
    if (::rename(named.path().c_str(), target.c_str()) != 0) fail_with(errno);
    // After the rename the part name is the target's own, which must not be unlinked.
    named.release();
    try {
        // Syncing the folder makes the rename itself durable.
        db::sync_directory(folder);
    } catch (const db::DbError& failure) {
        throw TransferError::filesystem(failure.message());
    }
}

TemporaryDatabase::TemporaryDatabase(const fs::path& dir, std::string_view purpose)
    : path_(dir / ("." + std::string(purpose) + "-" + crypto::hex_encode(crypto::random_bytes(8)) +
                   ".db")) {
    // SQLite locks with fcntl(); flock() is a lock of its own kind, so holding it does not get in
    // the way of the database's locks.
    lock_fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (lock_fd_ < 0) fail_with(errno);
    // A file just created with O_EXCL is ours, so on a lock failure it is closed and unlinked
    // before throwing.
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(lock_fd_);
        ::unlink(path_.c_str());
        fail_with(error);
    }
}

TemporaryDatabase::~TemporaryDatabase() {
    // release_lock does nothing when it was already called before a rename, so the destructor can
    // always call it.
    release_lock();
    std::error_code ignored;
    // Errors are ignored: the file may already have been renamed into use.
    fs::remove(path_, ignored);
    remove_companions();
}

void TemporaryDatabase::release_lock() noexcept {
    if (lock_fd_ >= 0) ::close(lock_fd_);
    // Setting -1 makes a second call do nothing.
    lock_fd_ = -1;
}

void TemporaryDatabase::remove_companions() const noexcept {
    for (const char* companion : kCompanions) {
        std::error_code ignored;
        fs::remove(path_.string() + companion, ignored);
    }
}

std::size_t remove_stale_temporaries(const fs::path& dir) noexcept {
    // Only export and import temporaries with sixteen lowercase hex digits match, with or without
    // a companion suffix; ".part" files are never matched.
    static const std::regex kTemporary(
        R"(\.(export|import)-[0-9a-f]{16}\.db(-wal|-shm|-journal)?)");
    std::size_t removed = 0;
    try {
        std::error_code error;
        // Paths are collected first, so nothing is removed while the directory is being iterated.
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir, error)) {
            if (std::regex_match(entry.path().filename().string(), kTemporary)) {
                found.push_back(entry.path());
            }
        }
        for (const fs::path& path : found) {
            std::string name = path.string();
            // For example ".export-<hex>.db-wal" becomes ".export-<hex>.db", whose lock decides
            // for the companion too.
            for (const char* companion : kCompanions) {
                if (name.ends_with(companion)) name.resize(name.size() - std::strlen(companion));
            }
            // A database whose lock can be taken has no owner any more; companions without their
            // database have none either.
            const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
            // If the database cannot be opened, owned stays false and an orphaned companion is
            // removed; flock locks belong to each open file description, so even this process's
            // own TemporaryDatabase makes the lock fail and is kept.
            bool owned = false;
            if (fd >= 0) {
                owned = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
                ::close(fd);
            }
            // remove returns false when the file is already gone, so only real removals are
            // counted.
            if (!owned && fs::remove(path, error)) ++removed;
        }
    } catch (...) {
        // Left for the next start.
    }
    // After an exception the count of files removed so far is returned.
    return removed;
}

}  // namespace dovrik::transfer
