// The server's data in one SQLite file, for a single instance. Writes go through a single
// connection under a mutex, each as one immediate transaction; reads take a connection from a pool
// so that they run beside a write (WAL mode) instead of queueing behind it. The pool opens another
// read connection whenever every open one is in use, up to its ceiling, so a request never waits
// for one while the thread holding it sits preempted; only at the ceiling do readers queue, oldest
// first. Commits do not checkpoint the write-ahead log themselves: a background thread with its own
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

#include "database.hpp"
#include "dovrik/sqlite.hpp"
#include "dovrik/statement_cache.hpp"
#include "fair_mutex.hpp"

namespace dovrik::server {

// A connection with its compiled statements kept for reuse (shared with the desktop host).
class SqliteSession final : public DbSession {
  public:
    explicit SqliteSession(sqlite::Connection connection) : inner_(std::move(connection)) {}
    Query query(const std::string& sql) override;
    void run(const std::string& sql) override { inner_.run(sql); }
    std::int64_t changes() const override { return inner_.changes(); }
    sqlite::Connection& connection() noexcept { return inner_.connection(); }

  private:
    sqlite::DbSession inner_;
};

class SqliteDatabase final : public Database {
  public:
    // `read_connections` is the ceiling of the read pool; 0 sends reads through the writer.
    SqliteDatabase(const std::filesystem::path& file, std::size_t read_connections);
    ~SqliteDatabase() override;

    const char* engine() const noexcept override { return "sqlite"; }

  protected:
    // Runs work on the writer inside a transaction and returns once that is committed. Writes
    // that arrive while one is committing are run together in the next transaction, each in a
    // savepoint of its own: one commit, one pass of the writer lock and one write of a shared
    // page serve them all, instead of each request waiting its turn for a commit of its own.
    void run_write(const std::function<void(DbSession&)>& work) override;
    void run_read(const std::function<void(DbSession&)>& work) override;

  private:
    using Session = SqliteSession;
    class Lease {
      public:
        explicit Lease(SqliteDatabase& db);
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        Session& session() { return *session_; }

      private:
        SqliteDatabase& db_;
        Session* session_;
    };

    // One caller's write, waiting in the queue for the transaction that runs it.
    struct WriteJob {
        const std::function<void(DbSession&)>* work = nullptr;
        std::exception_ptr error;
        bool done = false;
        // Woken when the job is done, or when it is first in line to commit the next batch.
        std::condition_variable wake;
    };
    // Runs the batch in one transaction on the writer; fills in each job's outcome.
    void commit_batch(const std::vector<WriteJob*>& batch);

    void migrate();
    static int on_commit(void* self, sqlite3* db, const char* name, int log_frames);
    void checkpoint_when_asked();
    // Opens another read connection for a lease when the ceiling allows; null otherwise.
    Session* open_reader(std::unique_lock<std::mutex>& lock);

    // Guards the writer connection: held for a whole batch, and by reads without a pool and
    // the checkpointer's last step.
    FairMutex write_mutex_;
    std::mutex write_queue_mutex_;
    std::deque<WriteJob*> write_queue_;
    bool committing_ = false;
    std::unique_ptr<Session> writer_;
    std::filesystem::path file_;
    std::size_t max_readers_;
    // Read connections opened or being opened; never more than max_readers_.
    std::size_t opened_readers_ = 0;
    std::vector<std::unique_ptr<Session>> readers_;
    std::vector<Session*> idle_readers_;
    std::mutex readers_mutex_;
    // Requests waiting for a read connection, oldest first. A returned connection is handed
    // straight to the oldest waiter: with a plain condition variable a newcomer can take it
    // first, and under load some requests then wait for seconds.
    struct ReaderWaiter {
        std::condition_variable handed_over;
        Session* session = nullptr;
    };
    std::deque<ReaderWaiter*> reader_waiters_;

    std::mutex checkpoint_mutex_;
    std::condition_variable checkpoint_wake_;
    bool checkpoint_wanted_ = false;
    bool closing_ = false;
    std::thread checkpointer_;
};

}  // namespace dovrik::server
