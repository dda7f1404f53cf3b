// The server's data, behind one interface with two engines: a SQLite file (the default, for one
// instance on one machine) and PostgreSQL (for several instances sharing one database). Stores
// take a DbSession from read() or write() and never learn which engine serves them.
//
// Invariants:
// - write(f) runs f in one transaction: it is committed when write returns, and an exception
//   from f undoes f's changes and reaches the caller. f may run more than once when the engine
//   has to retry the transaction (a conflict with another instance), so it touches nothing but
//   the session and its own results.
// - read(f) sees committed data; each statement sees one consistent snapshot.
// - Both engines apply the same numbered schema steps at start, each in a transaction of its
//   own, and refuse a database written by a newer server.
// - DatabaseUnavailable means the engine could not be reached; the next call tries again.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "sql_session.hpp"

namespace dovrik::server {

struct ServerConfig;

class Database {
  public:
    // Schema steps shipped so far; both engines have exactly this many.
    static constexpr int kSchemaVersion = 5;

    virtual ~Database() = default;
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    template <class F>
    auto write(F&& f) {
        using Result = std::invoke_result_t<F&, DbSession&>;
        if constexpr (std::is_void_v<Result>) {
            run_write([&](DbSession& tx) { f(tx); });
        } else {
            std::optional<Result> result;
            run_write([&](DbSession& tx) { result.emplace(f(tx)); });
            return std::move(*result);
        }
    }

    // Like write(), for work whose first statement locks the one row that orders it (an
    // `UPDATE … RETURNING` of a counter): writers of that row queue on its lock until the
    // holder commits, instead of failing and starting again as write() would under contention
    // on PostgreSQL (where this runs at READ COMMITTED: each statement sees what was committed
    // before it began, and an UPDATE that waited re-reads the row it locked). SQLite's single
    // writer gives the same order to every write.
    template <class F>
    auto write_row_locked(F&& f) {
        using Result = std::invoke_result_t<F&, DbSession&>;
        std::optional<Result> result;
        run_row_locked_write([&](DbSession& tx) { result.emplace(f(tx)); });
        return std::move(*result);
    }

    template <class F>
    auto read(F&& f) {
        using Result = std::invoke_result_t<F&, DbSession&>;
        if constexpr (std::is_void_v<Result>) {
            run_read([&](DbSession& db) { f(db); });
        } else {
            std::optional<Result> result;
            run_read([&](DbSession& db) { result.emplace(f(db)); });
            return std::move(*result);
        }
    }

    // "sqlite" or "postgresql", for the log.
    virtual const char* engine() const noexcept = 0;

  protected:
    virtual void run_write(const std::function<void(DbSession&)>& work) = 0;
    virtual void run_read(const std::function<void(DbSession&)>& work) = 0;
    virtual void run_row_locked_write(const std::function<void(DbSession&)>& work) {
        run_write(work);
    }
};

// The engine the configuration names: `database.url` starting with postgresql:// or
// postgres://, otherwise the SQLite file (the url as a path, or the data folder's file).
std::unique_ptr<Database> open_database(const ServerConfig& config);
bool is_postgres_url(std::string_view url);

}  // namespace dovrik::server
