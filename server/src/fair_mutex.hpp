// A mutex that hands itself to the threads waiting for it in the order they came. std::mutex
// lets a newcomer overtake the waiters, and with dozens of request threads on two cores some
// requests then wait for seconds.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

namespace dovrik::server {

class FairMutex {
  public:
    void lock() {
        std::unique_lock guard(state_);
        if (!held_ && waiters_.empty()) {
            held_ = true;
            return;
        }
        Waiter waiter;
        waiters_.push_back(&waiter);
        waiter.turn.wait(guard, [&] { return waiter.granted; });
    }

    void unlock() {
        std::lock_guard guard(state_);
        if (waiters_.empty()) {
            held_ = false;
            return;
        }
        Waiter* next = waiters_.front();
        waiters_.pop_front();
        next->granted = true;  // ownership passes on without the mutex ever being free
        // Under the lock: the waiter's record lives on its stack and is gone once it wakes.
        next->turn.notify_one();
    }

  private:
    struct Waiter {
        std::condition_variable turn;
        bool granted = false;
    };
    std::mutex state_;
    bool held_ = false;
    std::deque<Waiter*> waiters_;
};

}  // namespace dovrik::server
