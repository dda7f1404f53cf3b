#include "rate_fetcher.hpp"

#include <algorithm>
#include <cstdio>

#include "text_checks.hpp"

namespace dovrik::server {

namespace {

constexpr std::chrono::minutes kFirstBackOff{5};
constexpr std::chrono::minutes kLongestBackOff{60};

// A bank sets rates for the next working day, a few days ahead at most over holidays.
constexpr std::chrono::days kLatestAhead{7};

// Long enough for any fetch; a holder that died frees the lease after it.
constexpr std::chrono::minutes kFetchLease{10};
// How often an instance waiting for another's fetch looks again.
constexpr std::chrono::seconds kLookAgain{2};
// Rates stored this shortly before a round's time count as that round's.
constexpr std::chrono::minutes kFreshness{10};

std::string iso_date(std::chrono::sys_days day) {
    const std::chrono::year_month_day ymd{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

// Whatever a source answers, /fx promises dates and positive decimal rates. A date far ahead
// is refused too: clients ask for rates from the latest date they hold, so one such date would
// hide every real rate from them until that day came.
void check_served_shape(const DailyRates& rates, TimePoint now) {
    if (!is_calendar_date(rates.date)) throw RateSourceError("the source gave no usable date");
    if (rates.date > iso_date(std::chrono::floor<std::chrono::days>(now) + kLatestAhead)) {
        throw RateSourceError("the source dated its rates " + rates.date + ", too far ahead");
    }
    if (rates.per_usd.empty()) throw RateSourceError("the source gave no rates");
    for (const auto& [quote, rate] : rates.per_usd) {
        if (!is_positive_decimal(rate)) {
            throw RateSourceError("the source gave " + quote + " no usable rate");
        }
    }
}

}  // namespace

TimePoint next_rate_fetch(TimePoint now, std::chrono::minutes daily_at_utc, int failures) {
    const auto today = std::chrono::floor<std::chrono::days>(now);
    TimePoint daily = today + daily_at_utc;
    if (daily <= now) daily += std::chrono::days(1);
    if (failures <= 0) return daily;
    auto back_off = kFirstBackOff;
    for (int i = 1; i < failures && back_off < kLongestBackOff; ++i) back_off *= 2;
    return std::min(now + std::min(back_off, kLongestBackOff), daily);
}

RateFetcher::RateFetcher(std::unique_ptr<RateSource> source, RateHistory& history,
                         const Clock& clock, std::chrono::minutes daily_at_utc, Leases* leases)
    : source_(std::move(source)),
      history_(history),
      clock_(clock),
      daily_at_utc_(daily_at_utc),
      leases_(leases) {}

RateFetcher::~RateFetcher() {
    {
        std::lock_guard lock(wake_mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void RateFetcher::start() {
    thread_ = std::thread([this] { run(); });
}

bool RateFetcher::fetch_now() {
    std::lock_guard lock(fetch_mutex_);
    try {
        const DailyRates rates = source_->latest(stopping_);
        check_served_shape(rates, clock_.now());
        history_.record(rates, clock_.now());
        std::fprintf(stderr, "exchange rates of %s fetched from %s\n", rates.date.c_str(),
                     source_->describe().c_str());
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "exchange rates not fetched from %s, the previous rates stay: %s\n",
                     source_->describe().c_str(), error.what());
        return false;
    }
}

bool RateFetcher::scheduled_round(TimePoint due) {
    if (!leases_) return fetch_now();
    while (!stopping_) {
        try {
            history_.reload();
            const auto fetched = history_.last_fetched();
            if (fetched && *fetched >= due - kFreshness) return true;
            if (leases_->try_take("rates_fetch", kFetchLease)) {
                const bool stored = fetch_now();
                leases_->release("rates_fetch");
                return stored;
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "exchange rates: the database is unavailable: %s\n", error.what());
            return false;
        }
        std::unique_lock lock(wake_mutex_);
        wake_.wait_for(lock, kLookAgain, [this] { return stopping_.load(); });
    }
    return false;
}

void RateFetcher::run() {
    int failures = 0;
    std::unique_lock lock(wake_mutex_);
    while (!stopping_) {
        const TimePoint due = clock_.now();
        lock.unlock();
        failures = scheduled_round(due) ? 0 : failures + 1;
        lock.lock();
        const TimePoint now = clock_.now();
        const auto wait = next_rate_fetch(now, daily_at_utc_, failures) - now;
        if (failures > 0) {
            std::fprintf(
                stderr, "exchange rates: next try in %lld min\n",
                static_cast<long long>(std::chrono::ceil<std::chrono::minutes>(wait).count()));
        }
        wake_.wait_for(lock, wait, [this] { return stopping_.load(); });
    }
}

}  // namespace dovrik::server
