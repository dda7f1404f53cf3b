// One host per application data folder. Two hosts on one folder (two browser-mode hosts, or one
// in browser mode and the window) would each hold their own connection to the same database
// files: after start-over in one, the other would go on writing into the file set aside. So
// every host takes an exclusive lock on a file in the folder before anything in it is touched,
// and holds it for its whole life.
//
// The lock is flock() on a descriptor that programs the host starts do not inherit
// (close-on-exec, so a restart through exec takes it afresh), and the kernel drops it when the
// process ends however it ends: a crash never leaves a stale lock. The folder is the user's
// private data: it is created, or tightened, to mode 0700; the lock file is 0600 and holds the
// holder's process id, for the message a second start shows.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace dovrik {

inline constexpr const char* kInstanceLockFile = ".instance.lock";

// Another process holds the folder's lock.
class InstanceLockBusy : public std::runtime_error {
  public:
    InstanceLockBusy(const std::filesystem::path& folder, std::optional<pid_t> holder);
    std::optional<pid_t> holder() const { return holder_; }

  private:
    std::optional<pid_t> holder_;
};

class InstanceLock {
  public:
    // Takes the lock of `folder`. Throws InstanceLockBusy when another process holds it and
    // std::system_error when the folder or the file cannot be made.
    explicit InstanceLock(const std::filesystem::path& folder);
    ~InstanceLock();
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

  private:
    int fd_ = -1;
};

// Creates `folder` (and its parents) if missing and gives the folder itself mode 0700.
void make_private_folder(const std::filesystem::path& folder);

}  // namespace dovrik
