/*
 * Each address maps to a bucket that holds fractional tokens and the time it was last touched.
 * Tokens are not added by a timer but computed on each take() from the elapsed time. take(),
 * tracked_addresses() and eviction all run under one mutex.
 */
#include "rate_limiter.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dovrik::server {

RateLimiter::RateLimiter(RateLimit limit, const Clock& clock, std::size_t max_addresses)
    : limit_(limit),
      per_second_(static_cast<double>(limit.per_minute) / 60.0),
      clock_(clock),
      max_addresses_(std::max<std::size_t>(2, max_addresses)) {}

// Elapsed time is clamped at zero, so a clock that steps back adds nothing. With per_minute 30
// (0.5 per second), 0.2 tokens plus 3 s elapsed give 1.7, capped at burst.
double RateLimiter::refilled(const Bucket& bucket, TimePoint now) const {
    const double elapsed =
        std::max(0.0, std::chrono::duration<double>(now - bucket.updated).count());
    return std::min(static_cast<double>(limit_.burst), bucket.tokens + elapsed * per_second_);
}

std::optional<std::chrono::seconds> RateLimiter::take(std::string_view address) {
    const TimePoint now = clock_.now();
    std::lock_guard lock(mutex_);
    auto found = buckets_.find(std::string(address));
    if (found == buckets_.end()) {
        // Room is made before inserting, and a new address starts with a full bucket.
        if (buckets_.size() >= max_addresses_) make_room(now);
        found =
            buckets_.emplace(std::string(address), Bucket{static_cast<double>(limit_.burst), now})
                .first;
    }
    Bucket& bucket = found->second;
    bucket.tokens = refilled(bucket, now);
    bucket.updated = now;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return std::nullopt;
    }
    // This is the number of seconds until the bucket reaches one token, rounded up: 0.2 tokens at
    // 0.5 per second need 1.6 s, so 2 s is returned.
    const double wait = (1.0 - bucket.tokens) / per_second_;
    return std::chrono::seconds(
        std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(wait))));
}

void RateLimiter::spend(std::string_view address) {
    if (const auto wait = take(address)) throw TooManyRequests(*wait);
}

std::size_t RateLimiter::tracked_addresses() const {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

void RateLimiter::make_room(TimePoint now) {
    std::erase_if(buckets_, [&](const auto& entry) {
        // A bucket that has refilled to burst is the same as a new one, so dropping it changes no
        // later answer.
        return refilled(entry.second, now) >= static_cast<double>(limit_.burst);
    });
    // When that pass leaves the table at 90% of the cap or more, every bucket updated at or before
    // the median time is removed, which is at least half of them.
    if (buckets_.size() < max_addresses_ * 9 / 10) return;
    std::vector<TimePoint> seen;
    seen.reserve(buckets_.size());
    for (const auto& [address, bucket] : buckets_) seen.push_back(bucket.updated);
    const auto middle = seen.begin() + static_cast<std::ptrdiff_t>(seen.size() / 2);
    std::nth_element(seen.begin(), middle, seen.end());
    const TimePoint cutoff = *middle;
    std::erase_if(buckets_, [&](const auto& entry) { return entry.second.updated <= cutoff; });
}

}  // namespace dovrik::server
