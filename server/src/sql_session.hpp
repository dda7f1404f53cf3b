// What the stores see of a database connection, whichever engine is behind it. Stores write
// plain SQL that both engines read alike: `?` placeholders numbered from 1, `RETURNING` instead
// of asking for the last row id, `ON CONFLICT … DO UPDATE` for upserts. Integers, text and
// byte strings are the only value kinds.
//
// Invariants: a Query belongs to the session it came from and must end before the session is
// handed to another caller; a statement's parameters are cleared when its Query ends.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dovrik::server {

// The database cannot be reached (refused, lost connection, shut down). Requests that meet it
// answer 503; the next request tries again, so the server recovers when the database returns.
class DatabaseUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SqlStatement {
  public:
    virtual ~SqlStatement() = default;
    virtual void bind_null(int index) = 0;
    virtual void bind_int64(int index, std::int64_t value) = 0;
    virtual void bind_text(int index, std::string_view value) = 0;
    virtual void bind_blob(int index, std::span<const std::uint8_t> value) = 0;
    // Runs the statement on the first call; true while a row is available.
    virtual bool step() = 0;
    virtual bool column_is_null(int index) const = 0;
    virtual std::int64_t column_int64(int index) const = 0;
    // Valid until the next step.
    virtual std::string_view column_text(int index) const = 0;
    virtual std::span<const std::uint8_t> column_blob(int index) const = 0;
};

class DbSession {
  public:
    // One statement in use, reset when the query object goes.
    class Query {
      public:
        explicit Query(std::unique_ptr<SqlStatement> statement)
            : statement_(std::move(statement)) {}
        SqlStatement* operator->() const noexcept { return statement_.get(); }
        SqlStatement& operator*() const noexcept { return *statement_; }
        bool next() { return statement_->step(); }

      private:
        std::unique_ptr<SqlStatement> statement_;
    };

    virtual ~DbSession() = default;
    virtual Query query(const std::string& sql) = 0;
    // Runs a statement whose rows nobody needs.
    virtual void run(const std::string& sql) = 0;
    // Rows changed by the last INSERT, UPDATE or DELETE on this session.
    virtual std::int64_t changes() const = 0;
};

}  // namespace dovrik::server
