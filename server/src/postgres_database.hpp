// The server's data in PostgreSQL, shared by any number of instances. Each request borrows a
// connection from a pool; a write is one SERIALIZABLE transaction, retried from the start when
// PostgreSQL reports a conflict with a concurrent one, so the stores' read-then-write steps stay
// correct when two instances run them at once. Statements are prepared once per connection.
//
// Invariants:
// - A connection goes back to the pool only idle (no transaction open) and healthy; a broken
//   one is dropped and the next borrower opens a new one, so the pool heals itself once the
//   database is reachable again.
// - Schema steps run at start on one connection holding an advisory lock, so instances started
//   together apply each step once; each step and its version bump commit together.
#pragma once

#include <libpq-fe.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database.hpp"

namespace dovrik::server {

namespace pg {

struct ConnectionCloser {
    void operator()(PGconn* connection) const noexcept { PQfinish(connection); }
};
struct ResultClearer {
    void operator()(PGresult* result) const noexcept { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

// A statement PostgreSQL refused; `sqlstate` is its five-character error code.
class Error : public std::runtime_error {
  public:
    Error(std::string sqlstate, const std::string& message)
        : std::runtime_error(message), sqlstate_(std::move(sqlstate)) {}
    const std::string& sqlstate() const noexcept { return sqlstate_; }
    // Another transaction got in the way; running the whole transaction again may succeed.
    bool retryable() const noexcept { return sqlstate_ == "40001" || sqlstate_ == "40P01"; }

  private:
    std::string sqlstate_;
};

// `?` placeholders as PostgreSQL's `$1`, `$2`, … (outside quoted text); `count` gets how many.
std::string numbered_placeholders(std::string_view sql, int& count);
// The connection address with any password replaced, fit for a log line.
std::string redacted_url(std::string_view url);

class Connection {
  public:
    // Throws DatabaseUnavailable when the server cannot be reached or refuses the login.
    static Connection open(const std::string& url);

    PGconn* handle() const noexcept { return connection_.get(); }
    bool healthy() const noexcept;
    // Runs one or more statements without parameters; throws Error or DatabaseUnavailable.
    Result exec(const std::string& sql);
    // Throws when the result is a failure; returns it otherwise.
    Result checked(PGresult* result);

  private:
    std::unique_ptr<PGconn, ConnectionCloser> connection_;
};

}  // namespace pg

class PgSession final : public DbSession {
  public:
    explicit PgSession(pg::Connection connection) : connection_(std::move(connection)) {}
    Query query(const std::string& sql) override;
    void run(const std::string& sql) override;
    std::int64_t changes() const override { return changes_; }

    pg::Connection& connection() noexcept { return connection_; }
    // The prepared statement's name for this text, preparing it on first use.
    const std::string& prepared(const std::string& sql, int& parameter_count);
    void set_changes(std::int64_t changes) noexcept { changes_ = changes; }

  private:
    struct Prepared {
        std::string name;
        int parameter_count = 0;
    };
    pg::Connection connection_;
    std::unordered_map<std::string, Prepared> prepared_;
    std::int64_t changes_ = 0;
};

class PgDatabase final : public Database {
  public:
    // Connects and brings the schema up to date; throws DatabaseUnavailable when the server
    // cannot be reached. `pool_size` bounds the connections open at once.
    PgDatabase(std::string url, std::size_t pool_size);
    ~PgDatabase() override;

    const char* engine() const noexcept override { return "postgresql"; }

  protected:
    void run_write(const std::function<void(DbSession&)>& work) override;
    void run_read(const std::function<void(DbSession&)>& work) override;
    void run_row_locked_write(const std::function<void(DbSession&)>& work) override;
    void run_transaction(const char* begin, const std::function<void(DbSession&)>& work);

  private:
    class Lease;
    std::unique_ptr<PgSession> borrow();
    void give_back(std::unique_ptr<PgSession> session);
    void migrate();

    std::string url_;
    std::size_t pool_size_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<PgSession>> idle_;
    // Connections open or being opened, idle or lent.
    std::size_t open_ = 0;
};

}  // namespace dovrik::server
