// The server's one SQLite file. Writes go through a single connection under a mutex, each as
// one immediate transaction; reads take a connection from a pool so that they run beside a
// write (WAL mode) instead of queueing behind it. The pool opens another read connection
// whenever every open one is in use, up to its ceiling, so a request never waits for one while
// the thread holding it sits preempted; only at the ceiling do readers queue, oldest first.
// Commits do not checkpoint the write-ahead log themselves: a background thread with its own
// connection copies the log into the file once it has grown, so that the fsyncs of a checkpoint
// do not hold up the writer. Only when writes never pause long enough for the log to start over
// does it hold the writer back for a moment, which bounds the log at about 64 MB.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
    static constexpr int kSchemaVersion = 3;

    // `read_connections` is the ceiling of the read pool; 0 sends reads through the writer.
    Database(const std::filesystem::path& file, std::size_t read_connections);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs f on the writer inside a transaction and returns once that is committed; an
    // exception from f undoes f's changes (only f's) and reaches the caller. Writes that arrive
    // while one is committing are run together in the next transaction, each in a savepoint of
    // its own: one commit, one pass of the writer lock and one write of a shared page serve
    // them all, instead of each request waiting its turn for a commit of its own.
    template <class F>
    auto write(F&& f) {
        using Result = decltype(f(*writer_));
        if constexpr (std::is_void_v<Result>) {
            run_write([&](DbSession& tx) { f(tx); });
        } else {
            std::optional<Result> result;
            run_write([&](DbSession& tx) { result.emplace(f(tx)); });
            return std::move(*result);
        }
    }

    // Runs f with a read-only connection; it sees one consistent snapshot per statement.
    template <class F>
    auto read(F&& f) {
        if (max_readers_ == 0) {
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

    // One caller's write, waiting in the queue for the transaction that runs it.
    struct WriteJob {
        const std::function<void(DbSession&)>* work = nullptr;
        std::exception_ptr error;
        bool done = false;
        // Woken when the job is done, or when it is first in line to commit the next batch.
        std::condition_variable wake;
    };
    void run_write(const std::function<void(DbSession&)>& work);
    // Runs the batch in one transaction on the writer; fills in each job's outcome.
    void commit_batch(const std::vector<WriteJob*>& batch);

    void migrate();
    static int on_commit(void* self, sqlite3* db, const char* name, int log_frames);
    void checkpoint_when_asked();
    // Opens another read connection for a lease when the ceiling allows; null otherwise.
    DbSession* open_reader(std::unique_lock<std::mutex>& lock);

    // Guards the writer connection: held for a whole batch, and by reads without a pool and
    // the checkpointer's last step.
    FairMutex write_mutex_;
    std::mutex write_queue_mutex_;
    std::deque<WriteJob*> write_queue_;
    bool committing_ = false;
    std::unique_ptr<DbSession> writer_;
    std::filesystem::path file_;
    std::size_t max_readers_;
    // Read connections opened or being opened; never more than max_readers_.
    std::size_t opened_readers_ = 0;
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

    std::mutex checkpoint_mutex_;
    std::condition_variable checkpoint_wake_;
    bool checkpoint_wanted_ = false;
    bool closing_ = false;
    std::thread checkpointer_;
};

}  // namespace dovrik::server
