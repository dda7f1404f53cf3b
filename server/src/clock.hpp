// Time as the server sees it. Every expiry decision reads the clock through this interface so
// that tests can move time forward instead of waiting.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace dovrik::server {

using TimePoint = std::chrono::system_clock::time_point;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

class SystemClock final : public Clock {
  public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
};

// A clock that only moves when told to; safe to read from request threads.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(TimePoint start) : now_(start.time_since_epoch().count()) {}
    TimePoint now() const override { return TimePoint(TimePoint::duration(now_.load())); }
    void advance(std::chrono::seconds by) {
        now_ += std::chrono::duration_cast<TimePoint::duration>(by).count();
    }

  private:
    std::atomic<TimePoint::duration::rep> now_;
};

std::int64_t unix_seconds(TimePoint time);
TimePoint from_unix_seconds(std::int64_t seconds);
// ISO 8601 UTC with milliseconds, e.g. "2024-05-01T10:00:00.000Z".
std::string iso_utc(TimePoint time);

}  // namespace dovrik::server
