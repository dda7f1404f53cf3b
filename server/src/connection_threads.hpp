// The HTTP server's threads. Each open connection occupies one thread for as long as it stays
// open (the HTTP library reads and answers on that thread), so a fixed pool lets a few hundred
// idle or slow connections hold every thread while real requests queue behind them. This pool
// keeps a number of threads ready and starts more while connections wait, up to a ceiling;
// threads above the ready number end after a minute without work.
//
// Invariants: threads_ ≤ max_threads; a queued connection is picked up by an idle thread or a
// new one whenever the ceiling allows; shutdown() serves what is queued and joins every thread.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace dovrik::server {

class ConnectionThreads final : public httplib::TaskQueue {
  public:
    ConnectionThreads(std::size_t ready_threads, std::size_t max_threads,
                      std::chrono::milliseconds idle_exit = std::chrono::minutes(1));
    ~ConnectionThreads() override;
    ConnectionThreads(const ConnectionThreads&) = delete;
    ConnectionThreads& operator=(const ConnectionThreads&) = delete;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

    std::size_t thread_count() const;

  private:
    void start_thread_locked();
    void join_finished_locked();
    void work();

    const std::size_t ready_threads_;
    const std::size_t max_threads_;
    const std::chrono::milliseconds idle_exit_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::unordered_map<std::thread::id, std::thread> threads_;
    std::vector<std::thread::id> finished_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace dovrik::server
