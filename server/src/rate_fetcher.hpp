// Keeps the rate history current without ever holding up a request: a thread of its own fetches
// at start and then once a day at a set UTC time. After a failure (source down, broken or
// partial document, data file refusing the write) it logs why, keeps the rates it has, and
// tries again after a short back-off that doubles from 5 minutes up to an hour, never later than
// the next daily time. Instances sharing a database fetch once between them: the one holding
// the "rates_fetch" lease fetches, the others wait for its result and read it from the
// database.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "clock.hpp"
#include "leases.hpp"
#include "rate_history.hpp"
#include "rate_source.hpp"

namespace dovrik::server {

// When to fetch next. After a success (`failures` 0): the first daily time after `now`. After
// that many failures in a row: now + the back-off, or the next daily time when that is sooner.
TimePoint next_rate_fetch(TimePoint now, std::chrono::minutes daily_at_utc, int failures);

class RateFetcher {
  public:
    // `leases` null: this instance is the only one.
    RateFetcher(std::unique_ptr<RateSource> source, RateHistory& history, const Clock& clock,
                std::chrono::minutes daily_at_utc, Leases* leases = nullptr);
    // Stops the thread; a fetch in flight is cancelled.
    ~RateFetcher();
    RateFetcher(const RateFetcher&) = delete;
    RateFetcher& operator=(const RateFetcher&) = delete;

    // Starts the schedule; the first fetch runs at once.
    void start();
    // One fetch now (the schedule's own runs wait for it): true when the rates were stored.
    bool fetch_now();

  private:
    void run();
    // One scheduled round: fetches, unless another instance fetched since `due` or is fetching
    // now (then waits for it and takes its rates). True when current rates are stored.
    bool scheduled_round(TimePoint due);

    std::unique_ptr<RateSource> source_;
    RateHistory& history_;
    const Clock& clock_;
    std::chrono::minutes daily_at_utc_;
    Leases* leases_;

    std::mutex fetch_mutex_;
    std::atomic<bool> stopping_{false};
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace dovrik::server
