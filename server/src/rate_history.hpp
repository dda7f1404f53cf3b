// The rates fetched from the public source, one set per day, kept in the server's data file for
// good: a past date keeps the rate that applied on it however many later days arrive.
//
// Invariant: table() is the committed content of the fx_rates table (as of the last reload()
// when other instances share the database). A set is committed whole
// or not at all, and only then becomes visible, so a failed write leaves the previous rates in
// force.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "clock.hpp"
#include "database.hpp"
#include "rate_source.hpp"
#include "rate_table.hpp"

namespace dovrik::server {

class RateHistory {
  public:
    // Loads what earlier runs fetched.
    explicit RateHistory(Database& db);

    // Stores one day's rates, replacing earlier ones of that day and quote (a corrected
    // publication wins). Throws when the data file refuses the write.
    void record(const DailyRates& rates, TimePoint fetched_at);

    std::shared_ptr<const RateTable> table() const;

    // Reads the table again: another instance sharing the database may have stored rates.
    void reload();
    // When rates were last stored, by any instance; nullopt before the first time.
    std::optional<TimePoint> last_fetched() const;

  private:
    Database& db_;
    std::mutex write_mutex_;
    mutable std::mutex mutex_;
    std::shared_ptr<const RateTable> table_;
};

}  // namespace dovrik::server
