// Per-address token buckets for the requests that create or answer a sign-in: each address may
// send `burst` at once and then `per_minute`. The table of addresses is bounded: buckets that
// have refilled are forgotten first, and when a flood of addresses fills it anyway the least
// recently seen half goes (an address forgotten that way starts with a full bucket again).
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "api_error.hpp"
#include "clock.hpp"
#include "config.hpp"

namespace dovrik::server {

// 429 with the seconds after which a request will be accepted again.
class TooManyRequests : public ApiError {
  public:
    explicit TooManyRequests(std::chrono::seconds retry_after)
        : ApiError(429, "rate_limited", "too many requests; try again later"),
          retry_after_(retry_after) {}
    std::chrono::seconds retry_after() const noexcept { return retry_after_; }

  private:
    std::chrono::seconds retry_after_;
};

class RateLimiter {
  public:
    RateLimiter(RateLimit limit, const Clock& clock, std::size_t max_addresses = 100000);

    // Spends one request of the address's allowance; nullopt when it had one, otherwise the
    // wait until it has one again (at least a second).
    std::optional<std::chrono::seconds> take(std::string_view address);
    // take(), throwing TooManyRequests when nothing is left.
    void spend(std::string_view address);

    std::size_t tracked_addresses() const;

  private:
    struct Bucket {
        double tokens = 0;
        TimePoint updated;
    };
    double refilled(const Bucket& bucket, TimePoint now) const;
    void make_room(TimePoint now);

    RateLimit limit_;
    double per_second_;
    const Clock& clock_;
    std::size_t max_addresses_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

// The server's per-address limits, each with its own table.
struct SignInRateLimits {
    SignInRateLimits(const RateLimits& limits, const Clock& clock)
        : sign_in_start(limits.sign_in_start, clock),
          poll(limits.poll, clock),
          confirm_page(limits.confirm_page, clock),
          fx(limits.fx, clock) {}
    RateLimiter sign_in_start;
    RateLimiter poll;
    RateLimiter confirm_page;
    RateLimiter fx;
};

}  // namespace dovrik::server
