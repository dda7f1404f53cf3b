// The one piece of shared mutable state in the host: a mutex around the optional open database.
// Statement commands hold the mutex for a whole statement or batch; opening prepares the new
// database without it and takes it only to swap the slot.
#pragma once

#include <mutex>
#include <optional>

#include "db/open_database.hpp"

namespace dovrik {

class DbState {
  public:
    // Exclusive access to the slot for as long as the returned guard lives.
    struct Locked {
        std::unique_lock<std::mutex> lock;
        std::optional<db::OpenDatabase>& slot;
    };
    Locked lock() { return Locked{std::unique_lock(mutex_), slot_}; }

    // Replaces whatever the slot held (closing it) with `next`.
    void swap_in(db::OpenDatabase next) {
        std::optional<db::OpenDatabase> previous;
        {
            std::lock_guard guard(mutex_);
            previous = std::move(slot_);
            slot_ = std::move(next);
        }
        // `previous` closes here, outside the lock.
    }

    // Empties the slot, closing the connection it held.
    void clear() {
        std::optional<db::OpenDatabase> previous;
        {
            std::lock_guard guard(mutex_);
            previous = std::move(slot_);
            slot_.reset();
        }
    }

  private:
    std::mutex mutex_;
    std::optional<db::OpenDatabase> slot_;
};

}  // namespace dovrik
