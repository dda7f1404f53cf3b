// The server's one SQLite file. Writes go through a single connection under a mutex, each as
// one immediate transaction; reads take a connection from a small pool so that they run beside
// a write (WAL mode) instead of queueing behind it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "dovrik/sqlite.hpp"
#include "dovrik/statement_cache.hpp"
#include "fair_mutex.hpp"

namespace dovrik::server {

// A connection with its compiled statements kept for reuse (shared with the desktop host).
using DbSession = sqlite::DbSession;

class Database {
  public:
    static constexpr int kSchemaVersion = 1;

    Database(const std::filesystem::path& file, std::size_t read_connections);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs f inside one transaction on the writer; an exception rolls everything back.
    template <class F>
    auto write(F&& f) {
        std::lock_guard lock(write_mutex_);
        writer_->run("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(f(*writer_))>) {
                f(*writer_);
                writer_->run("COMMIT");
            } else {
                auto result = f(*writer_);
                writer_->run("COMMIT");
                return result;
            }
        } catch (...) {
            if (writer_->connection().in_transaction()) writer_->run("ROLLBACK");
            throw;
        }
    }

    // Runs f with a read-only connection; it sees one consistent snapshot per statement.
    template <class F>
    auto read(F&& f) {
        if (readers_.empty()) {
            std::lock_guard lock(write_mutex_);
            return f(*writer_);
        }
        Lease lease(*this);
        return f(lease.session());
    }

  private:
    class Lease {
      public:
        explicit Lease(Database& db);
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        DbSession& session() { return *session_; }

      private:
        Database& db_;
        DbSession* session_;
    };

    void migrate();

    FairMutex write_mutex_;
    std::unique_ptr<DbSession> writer_;
    std::vector<std::unique_ptr<DbSession>> readers_;
    std::vector<DbSession*> idle_readers_;
    std::mutex readers_mutex_;
    // Requests waiting for a read connection, oldest first. A returned connection is handed
    // straight to the oldest waiter: with a plain condition variable a newcomer can take it
    // first, and under load some requests then wait for seconds.
    struct ReaderWaiter {
        std::condition_variable handed_over;
        DbSession* session = nullptr;
    };
    std::deque<ReaderWaiter*> reader_waiters_;
};

}  // namespace dovrik::server
