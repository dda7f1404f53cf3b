#include "ai_usage.hpp"

namespace dovrik::server {

AiUsage::AiUsage(std::int64_t daily_limit, const Clock& clock)
    : limit_(daily_limit), clock_(clock) {}

std::int64_t AiUsage::today() const {
    const std::int64_t seconds = unix_seconds(clock_.now());
    return seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
}

bool AiUsage::try_take(std::int64_t account_id) {
    if (limit_ == 0) return true;
    const std::int64_t day = today();
    std::lock_guard lock(mutex_);
    if (day != counted_day_) {
        // Yesterday's counts are of no more use.
        used_.clear();
        counted_day_ = day;
    }
    Day& entry = used_[account_id];
    if (entry.day != day) entry = {day, 0};
    if (entry.used >= limit_) return false;
    ++entry.used;
    return true;
}

void AiUsage::give_back(std::int64_t account_id) {
    if (limit_ == 0) return;
    const std::int64_t day = today();
    std::lock_guard lock(mutex_);
    const auto found = used_.find(account_id);
    if (found != used_.end() && found->second.day == day && found->second.used > 0) {
        --found->second.used;
    }
}

}  // namespace dovrik::server
