#include "connection_threads.hpp"

#include <algorithm>

namespace dovrik::server {

ConnectionThreads::ConnectionThreads(std::size_t ready_threads, std::size_t max_threads,
                                     std::chrono::milliseconds idle_exit)
    : ready_threads_(std::max<std::size_t>(1, std::min(ready_threads, max_threads))),
      max_threads_(std::max<std::size_t>(1, max_threads)),
      idle_exit_(idle_exit) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < ready_threads_; ++i) start_thread_locked();
}

ConnectionThreads::~ConnectionThreads() {
    shutdown();
}

void ConnectionThreads::enqueue(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    join_finished_locked();
    if (idle_ < jobs_.size() && threads_.size() < max_threads_) start_thread_locked();
    wake_.notify_one();
}

void ConnectionThreads::shutdown() {
    std::unordered_map<std::thread::id, std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        threads.swap(threads_);
        finished_.clear();
    }
    wake_.notify_all();
    for (auto& [id, thread] : threads) {
        if (thread.joinable()) thread.join();
    }
}

std::size_t ConnectionThreads::thread_count() const {
    std::lock_guard lock(mutex_);
    return threads_.size() - finished_.size();
}

void ConnectionThreads::start_thread_locked() {
    // The new thread needs the mutex before it can look at anything, so its entry is in place
    // before it could ever report itself finished.
    std::thread thread([this] { work(); });
    const auto id = thread.get_id();
    threads_.emplace(id, std::move(thread));
}

void ConnectionThreads::join_finished_locked() {
    for (const auto id : finished_) {
        const auto found = threads_.find(id);
        if (found == threads_.end()) continue;
        // It reported itself finished as its last step under the mutex: the join is immediate.
        found->second.join();
        threads_.erase(found);
    }
    finished_.clear();
}

void ConnectionThreads::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        const bool woken =
            wake_.wait_for(lock, idle_exit_, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) {
            if (stopping_) return;
            // Idle too long: give the thread back unless it is one of the ready ones.
            if (!woken && threads_.size() - finished_.size() > ready_threads_) {
                finished_.push_back(std::this_thread::get_id());
                return;
            }
            continue;
        }
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace dovrik::server
