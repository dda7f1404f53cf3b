// Compiled statements kept for reuse on one connection, keyed by their exact SQL text: the same
// few statements run again and again, and compiling them each time costs more than running
// them.
//
// Invariants:
// - A cache serves exactly one connection and must be destroyed before that connection closes
//   (declare it after the connection it serves, so it goes first).
// - A statement is lent out through a Lease. When the lease ends the statement is reset (its
//   read or write is over) and its parameters are cleared, so the next use starts clean and a
//   forgotten binding never leaks into another call.
// - A lent-out statement is never evicted or handed out twice: asking for a busy text compiles
//   a private statement that dies with its lease.
// - With a capacity, the least recently used idle statement makes room for a new one; without
//   one (0) the cache grows with the number of distinct texts.
// - Not thread-safe: the connection's owner serialises its use, and the cache with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dovrik/sqlite.hpp"

namespace dovrik::sqlite {

class StatementCache {
    struct Entry;

  public:
    class Lease {
      public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { release(); }

        explicit operator bool() const noexcept { return statement_ != nullptr; }
        Statement& operator*() const noexcept { return *statement_; }
        Statement* operator->() const noexcept { return statement_; }

        // Ends the loan now: resets the statement and clears its parameters.
        void release() noexcept;

      private:
        friend class StatementCache;
        explicit Lease(Entry& entry);
        explicit Lease(Statement statement);

        Statement* statement_ = nullptr;
        Entry* entry_ = nullptr;  // null for a private statement
        Statement owned_;
    };

    // `capacity` 0 keeps every distinct text.
    explicit StatementCache(std::size_t capacity = 0) : capacity_(capacity) {}
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The statement for `sql` when it is cached and idle; an empty lease otherwise (then the
    // caller compiles it and hands it to store()).
    Lease find(std::string_view sql);
    // Keeps a freshly compiled statement under `sql` and lends it; when `sql` is cached but
    // busy the statement stays private to the returned lease.
    Lease store(std::string_view sql, Statement statement);
    // Lends a statement that is never kept: it dies with the returned lease.
    static Lease lend_uncached(Statement statement) { return Lease(std::move(statement)); }
    // find(), or else compile `sql` as a whole on `connection` and store() it. Throws Error.
    Lease acquire(Connection& connection, std::string_view sql);

    std::size_t size() const noexcept { return entries_.size(); }
    // Finalizes every idle statement (lent-out ones stay until their leases end).
    void clear() noexcept;

  private:
    struct Entry {
        Statement statement;
        std::uint64_t last_used = 0;
        bool lent = false;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };

    void make_room();

    using Entries = std::unordered_map<std::string, Entry, TextHash, std::equal_to<>>;

    std::size_t capacity_;
    std::uint64_t clock_ = 0;
    Entries entries_;
    // The entry found last: a run of the same statement (a batch of inserts) skips hashing.
    Entries::value_type* last_ = nullptr;
};

// A connection with its statement cache: the form the reference server works with.
class DbSession {
  public:
    // One statement in use; reset with its parameters cleared when the query object goes.
    class Query {
      public:
        explicit Query(StatementCache::Lease lease) : lease_(std::move(lease)) {}
        Query(Query&&) noexcept = default;
        Query& operator=(Query&&) noexcept = default;
        Query(const Query&) = delete;
        Query& operator=(const Query&) = delete;
        Statement* operator->() const noexcept { return lease_.operator->(); }
        Statement& operator*() const noexcept { return *lease_; }
        // One step; true when a row is available.
        bool next() { return lease_->step() == Statement::Step::Row; }

      private:
        StatementCache::Lease lease_;
    };

    explicit DbSession(Connection connection, std::size_t cache_capacity = 0)
        : connection_(std::move(connection)), statements_(cache_capacity) {}

    Query query(const std::string& sql) { return Query(statements_.acquire(connection_, sql)); }
    // Runs a statement that returns no rows (or whose rows nobody needs).
    void run(const std::string& sql);
    Connection& connection() noexcept { return connection_; }
    std::int64_t changes() const noexcept { return connection_.changes(); }
    std::int64_t last_insert_rowid() const noexcept { return connection_.last_insert_rowid(); }

  private:
    Connection connection_;
    StatementCache statements_;  // after the connection: finalized before it closes
};

}  // namespace dovrik::sqlite
