// Counts each account's AI requests per UTC day against the operator's daily limit. The count
// lives in memory only: a restart starts every account's day afresh, which costs the operator at
// most one more day's allowance and keeps the request path free of writes.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "clock.hpp"

namespace dovrik::server {

class AiUsage {
  public:
    // A limit of 0 means no limit.
    AiUsage(std::int64_t daily_limit, const Clock& clock);

    // Counts one request and returns true, or false when the account has used today's limit.
    bool try_take(std::int64_t account_id);
    // Returns a request that got no answer, so a failing model does not use up the day.
    void give_back(std::int64_t account_id);

  private:
    struct Day {
        std::int64_t day = 0;
        std::int64_t used = 0;
    };
    std::int64_t today() const;

    std::int64_t limit_;
    const Clock& clock_;
    std::mutex mutex_;
    std::int64_t counted_day_ = 0;
    std::unordered_map<std::int64_t, Day> used_;
};

}  // namespace dovrik::server
