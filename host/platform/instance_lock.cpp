/*
 * Implements the per-folder lock. The constructor prepares the folder, opens the lock file and
 * flocks it without waiting, and on success overwrites the file with its own pid. A busy lock is
 * reported with the pid that the holder wrote. The descriptor is the only state: closing it, in
 * the destructor or in move assignment, releases the lock. A moved-from object holds -1 and closes
 * nothing.
 */
#include "platform/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>
#include <utility>

namespace dovrik {
namespace {

std::string busy_text(const std::filesystem::path& folder, std::optional<pid_t> holder) {
    return "another Dovrik" +
           (holder ? " (process " + std::to_string(*holder) + ")" : std::string()) +
           " is already running with the data folder " + folder.string();
}

// Reads at most 31 bytes from offset 0, so the zeroed buffer stays terminated. An empty file, text
// that does not start with digits, or a pid of 0 or below yields no holder. Bytes after the digits
// are ignored.
std::optional<pid_t> read_holder(int fd) {
    char text[32] = {};
    const auto n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return std::nullopt;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text, text + n, pid);
    if (error != std::errc() || pid <= 0) return std::nullopt;
    return pid;
}

}  // namespace

InstanceLockBusy::InstanceLockBusy(const std::filesystem::path& folder, std::optional<pid_t> holder)
    : std::runtime_error(busy_text(folder, holder)), holder_(holder) {}

void make_private_folder(const std::filesystem::path& folder) {
    // perm_options::replace sets exactly rwx for the owner, so an existing folder with group or
    // other bits is tightened too. Only the folder itself changes, not its parents.
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

InstanceLock::InstanceLock(const std::filesystem::path& folder) {
    make_private_folder(folder);
    const auto file = folder / kInstanceLockFile;
    // O_NOFOLLOW refuses a symlink in the lock file's place. The 0600 mode applies only when the
    // file is created, which is why fchmod follows once the lock is held.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before read_holder and close can change it.
        const int error = errno;
        const auto holder = read_holder(fd_);
        ::close(fd_);
        fd_ = -1;
        if (error == EWOULDBLOCK) throw InstanceLockBusy(folder, holder);
        throw std::system_error(error, std::generic_category(), "cannot lock " + file.string());
    }
    ::fchmod(fd_, 0600);
    const std::string pid = std::to_string(::getpid());
    // Truncating first keeps a longer old pid from leaving digits behind. A failed write is
    // ignored, since the pid only feeds the busy message.
    if (::ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] const auto written = ::pwrite(fd_, pid.data(), pid.size(), 0);
    }
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

}  // namespace dovrik
