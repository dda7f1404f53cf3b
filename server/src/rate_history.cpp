/*
 * Keeps an in-memory copy of the fx_rates rows as an immutable map published through a shared
 * pointer. The constructor and reload() rebuild it from the database. record() upserts one day's
 * rows and then publishes a patched copy. table() hands out the current pointer, so a reader keeps
 * a consistent snapshot while a newer one replaces it.
 */
#include "rate_history.hpp"

namespace dovrik::server {

RateHistory::RateHistory(Database& db) : db_(db) {
    reload();
}

void RateHistory::reload() {
    auto table = std::make_shared<RateTable>();
    db_.read([&](DbSession& session) {
        auto rows = session.query("SELECT date, quote, rate FROM fx_rates");
        while (rows.next()) {
            table->emplace(
                std::pair{std::string(rows->column_text(0)), std::string(rows->column_text(1))},
                std::string(rows->column_text(2)));
        }
    });
    // Swapping rather than assigning leaves the old table in `published`, which is destroyed after
    // the lock guard, so freeing a large map never happens while readers wait on mutex_.
    std::shared_ptr<const RateTable> published = std::move(table);
    std::lock_guard lock(mutex_);
    table_.swap(published);
}

std::optional<TimePoint> RateHistory::last_fetched() const {
    return db_.read([&](DbSession& session) -> std::optional<TimePoint> {
        auto latest = session.query("SELECT max(fetched_at) FROM fx_rates");
        // max() over an empty table still yields one row holding NULL, which is read as no fetch
        // yet.
        if (!latest.next() || latest->column_is_null(0)) return std::nullopt;
        return from_unix_seconds(latest->column_int64(0));
    });
}

void RateHistory::record(const DailyRates& rates, TimePoint fetched_at) {
    // One writer at a time keeps the copy below in step with the commits; readers of table()
    // take only the short lock of the swap, never wait for the data file.
    std::lock_guard writing(write_mutex_);
    db_.write([&](DbSession& tx) {
        for (const auto& [quote, rate] : rates.per_usd) {
            auto upsert = tx.query(
                "INSERT INTO fx_rates (date, quote, rate, fetched_at) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (date, quote) DO UPDATE SET rate = excluded.rate, "
                "fetched_at = excluded.fetched_at");
            upsert->bind_text(1, rates.date);
            upsert->bind_text(2, quote);
            upsert->bind_text(3, rate);
            upsert->bind_int64(4, unix_seconds(fetched_at));
            upsert.next();
        }
    });
    // The copy is made only after the write has returned. If the write throws, nothing is
    // published and table() keeps the previous rates.
    auto updated = std::make_shared<RateTable>(*table());
    for (const auto& [quote, rate] : rates.per_usd) (*updated)[{rates.date, quote}] = rate;
    std::shared_ptr<const RateTable> published = std::move(updated);
    std::lock_guard lock(mutex_);
    table_.swap(published);
}

std::shared_ptr<const RateTable> RateHistory::table() const {
    std::lock_guard lock(mutex_);
    return table_;
}

}  // namespace dovrik::server
