#include "sqlite_database.hpp"

#include <array>
#include <cstdio>

namespace dovrik::server {

namespace {

class SqliteStatement final : public SqlStatement {
  public:
    explicit SqliteStatement(sqlite::DbSession::Query query) : query_(std::move(query)) {}
    void bind_null(int index) override { query_->bind_null(index); }
    void bind_int64(int index, std::int64_t value) override { query_->bind_int64(index, value); }
    void bind_text(int index, std::string_view value) override { query_->bind_text(index, value); }
    void bind_blob(int index, std::span<const std::uint8_t> value) override {
        query_->bind_blob(index, value);
    }
    bool step() override { return query_.next(); }
    bool column_is_null(int index) const override { return query_->column_is_null(index); }
    std::int64_t column_int64(int index) const override { return query_->column_int64(index); }
    std::string_view column_text(int index) const override { return query_->column_text(index); }
    std::span<const std::uint8_t> column_blob(int index) const override {
        return query_->column_blob(index);
    }

  private:
    sqlite::DbSession::Query query_;
};

// Each entry moves the schema from version i to i + 1; entries are never edited once shipped.
constexpr std::array<const char*, Database::kSchemaVersion> kMigrations = {
    R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    account_key TEXT NOT NULL UNIQUE,
    name TEXT,
    email TEXT,
    google_sub TEXT UNIQUE,
    telegram_id TEXT UNIQUE,
    consented_at INTEGER NOT NULL,
    created_at INTEGER NOT NULL
) STRICT;

-- One row per sign-in of a device: the family that all of its rotated tokens belong to.
CREATE TABLE sessions (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    device_id TEXT NOT NULL UNIQUE,
    method TEXT NOT NULL CHECK (method IN ('telegram', 'google')),
    platform TEXT NOT NULL,
    app_version TEXT NOT NULL,
    created_at INTEGER NOT NULL
) STRICT;
CREATE INDEX sessions_account ON sessions(account_id);

CREATE TABLE refresh_tokens (
    token_hash BLOB PRIMARY KEY,
    session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL,
    superseded INTEGER NOT NULL DEFAULT 0
) STRICT, WITHOUT ROWID;
CREATE INDEX refresh_tokens_session ON refresh_tokens(session_id);
CREATE INDEX refresh_tokens_expiry ON refresh_tokens(expires_at);

CREATE TABLE access_tokens (
    token_hash BLOB PRIMARY KEY,
    session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL
) STRICT, WITHOUT ROWID;
CREATE INDEX access_tokens_session ON access_tokens(session_id);
CREATE INDEX access_tokens_expiry ON access_tokens(expires_at);

-- A Telegram confirmation waiting for the user: a sign-in (polled with its token) or the
-- linking of Telegram to an existing account.
CREATE TABLE telegram_logins (
    id INTEGER PRIMARY KEY,
    purpose TEXT NOT NULL CHECK (purpose IN ('sign_in', 'link')),
    handle TEXT NOT NULL UNIQUE,
    page_secret TEXT NOT NULL,
    poll_token_hash BLOB UNIQUE,
    confirm_code TEXT NOT NULL,
    account_id INTEGER REFERENCES accounts(id) ON DELETE CASCADE,
    consent INTEGER NOT NULL DEFAULT 0,
    platform TEXT,
    app_version TEXT,
    state TEXT NOT NULL DEFAULT 'pending'
        CHECK (state IN ('pending', 'confirmed', 'rejected', 'completed')),
    telegram_id TEXT,
    telegram_name TEXT,
    created_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL
) STRICT;
CREATE INDEX telegram_logins_expiry ON telegram_logins(expires_at);

CREATE TABLE notification_prefs (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
    plan_time TEXT NOT NULL,
    summary_time TEXT NOT NULL,
    quiet_from TEXT NOT NULL,
    quiet_to TEXT NOT NULL,
    text_mode TEXT NOT NULL,
    tz TEXT NOT NULL,
    main_currency TEXT NOT NULL
) STRICT;

CREATE TABLE feedback (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    text TEXT NOT NULL,
    created_at INTEGER NOT NULL
) STRICT;
CREATE INDEX feedback_account ON feedback(account_id);
)sql",
    R"sql(
-- What a rotation handed out, kept for a short grace window: the token that replaced this one
-- and the new pair, sealed under a key that only the holder of this (never stored) token can
-- derive. A refresh retried after a lost answer then gets the same pair instead of ending the
-- sign-in as a replayed token would.
ALTER TABLE refresh_tokens ADD COLUMN replaced_at INTEGER;
ALTER TABLE refresh_tokens ADD COLUMN successor_hash BLOB;
ALTER TABLE refresh_tokens ADD COLUMN sealed_successor BLOB;
)sql",
    R"sql(
-- Daily exchange rates fetched from the public source: units of `quote` per 1 USD as decimal
-- text (no digit lost), kept for every day so that a past date keeps the rate it had.
CREATE TABLE fx_rates (
    date TEXT NOT NULL,
    quote TEXT NOT NULL,
    rate TEXT NOT NULL,
    fetched_at INTEGER NOT NULL,
    PRIMARY KEY (date, quote)
) STRICT, WITHOUT ROWID;
)sql",
    R"sql(
-- Each account's AI requests per UTC day (days as whole days since 1970), counted here so that
-- every instance sharing the database sees one count.
CREATE TABLE ai_usage (
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    day INTEGER NOT NULL,
    used INTEGER NOT NULL,
    PRIMARY KEY (account_id, day)
) STRICT, WITHOUT ROWID;

-- Work that one instance at a time does (the rates fetch, pruning): the holder and until when.
CREATE TABLE leases (
    name TEXT PRIMARY KEY,
    holder TEXT NOT NULL,
    expires_at INTEGER NOT NULL
) STRICT, WITHOUT ROWID;
)sql",
    R"sql(
-- Device sync of an account: the wrapped key (all four key columns NULL while sync is off), the
-- last sequence number handed out and the bytes of blobs held. The row outlives "start over", so
-- sequence numbers of an account never repeat.
CREATE TABLE sync_accounts (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
    wrapped TEXT,
    salt TEXT,
    iterations INTEGER,
    key_id TEXT,
    last_seq INTEGER NOT NULL DEFAULT 0,
    used_bytes INTEGER NOT NULL DEFAULT 0
) STRICT;

-- The encrypted blobs pushed by an account's devices, in the order of their sequence numbers.
CREATE TABLE sync_items (
    account_id INTEGER NOT NULL REFERENCES sync_accounts(account_id) ON DELETE CASCADE,
    seq INTEGER NOT NULL,
    device_id TEXT NOT NULL,
    size INTEGER NOT NULL,
    blob TEXT NOT NULL,
    PRIMARY KEY (account_id, seq)
) STRICT;
)sql",
};

// SQLite's own default: about 4 MB of log before it is folded into the file.
constexpr int kCheckpointFrames = 1000;
// About 64 MB of log: the point where the checkpointer holds the writer back for a moment.
constexpr int kHoldWriterFrames = 16384;
// Bounds how long the first write of a batch waits for the others.
constexpr std::size_t kMaxBatch = 64;

// Busy (another checkpoint runs, as when a connection closes) leaves the work to the next pass.
void checkpoint(sqlite::Connection& connection, int& log_frames, int& copied_frames) {
    const int result = sqlite3_wal_checkpoint_v2(
        connection.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log_frames, &copied_frames);
    if (result != SQLITE_BUSY) sqlite::check(connection.handle(), result);
}

sqlite::Connection open_connection(const std::filesystem::path& file, bool read_only) {
    auto connection = sqlite::Connection::open(
        file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    sqlite::check(connection.handle(), sqlite3_busy_timeout(connection.handle(), 5000));
    connection.exec("PRAGMA foreign_keys = ON");
    if (read_only) connection.exec("PRAGMA query_only = ON");
    return connection;
}

}  // namespace

DbSession::Query SqliteSession::query(const std::string& sql) {
    return Query(std::make_unique<SqliteStatement>(inner_.query(sql)));
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, std::size_t read_connections)
    : file_(file), max_readers_(read_connections) {
    writer_ = std::make_unique<Session>(open_connection(file, false));
    writer_->connection().exec("PRAGMA journal_mode = WAL");
    // WAL with NORMAL keeps every committed transaction across a process crash; only an
    // operating-system crash can lose the last moments, which a sign-in service can afford.
    writer_->connection().exec("PRAGMA synchronous = NORMAL");
    // After a burst of writes the log is started over; this gives its file back to the disk.
    writer_->connection().exec("PRAGMA journal_size_limit = 67108864");
    migrate();
    sqlite3_wal_hook(writer_->connection().handle(), &SqliteDatabase::on_commit, this);
    checkpointer_ = std::thread([this] { checkpoint_when_asked(); });
}

SqliteDatabase::~SqliteDatabase() {
    {
        std::lock_guard lock(checkpoint_mutex_);
        closing_ = true;
    }
    checkpoint_wake_.notify_one();
    checkpointer_.join();
}

int SqliteDatabase::on_commit(void* self, sqlite3*, const char*, int log_frames) {
    if (log_frames >= kCheckpointFrames) {
        auto& database = *static_cast<SqliteDatabase*>(self);
        {
            std::lock_guard lock(database.checkpoint_mutex_);
            database.checkpoint_wanted_ = true;
        }
        database.checkpoint_wake_.notify_one();
    }
    return SQLITE_OK;
}

void SqliteDatabase::checkpoint_when_asked() {
    sqlite::Connection connection;
    std::unique_lock lock(checkpoint_mutex_);
    for (;;) {
        checkpoint_wake_.wait(lock, [this] { return checkpoint_wanted_ || closing_; });
        if (closing_) return;
        checkpoint_wanted_ = false;
        lock.unlock();
        try {
            if (!connection) {
                connection = open_connection(file_, false);
                // A connection finds the log on its first read; until then it has none to fold.
                connection.exec("SELECT count(*) FROM sqlite_schema");
            }
            // Passive: copies what no reader still needs and never blocks the writer or readers.
            int log_frames = 0;
            int copied_frames = 0;
            checkpoint(connection, log_frames, copied_frames);
            if (copied_frames < log_frames && log_frames >= kHoldWriterFrames) {
                // Writes kept coming all through the pass, so the log cannot start over and
                // grows. Fold in what was added meanwhile with the writer held back: its next
                // transaction then finds the log fully copied and starts it over. This costs
                // writes a pause of two fsyncs, so it waits until the log is large; in quieter
                // moments a pass copies everything and the log starts over without it.
                std::lock_guard hold_writer(write_mutex_);
                checkpoint(connection, log_frames, copied_frames);
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "checkpointing the write-ahead log failed: %s\n", error.what());
        }
        lock.lock();
    }
}

void SqliteDatabase::run_read(const std::function<void(DbSession&)>& work) {
    if (max_readers_ == 0) {
        std::lock_guard lock(write_mutex_);
        work(*writer_);
        return;
    }
    Lease lease(*this);
    work(lease.session());
}

void SqliteDatabase::run_write(const std::function<void(DbSession&)>& work) {
    WriteJob job;
    job.work = &work;
    std::unique_lock lock(write_queue_mutex_);
    write_queue_.push_back(&job);
    while (!job.done) {
        if (committing_ || write_queue_.front() != &job) {
            job.wake.wait(lock);
            continue;
        }
        // First in line with nobody committing: this caller commits the next batch, its own
        // job and whatever queued behind it.
        committing_ = true;
        std::vector<WriteJob*> batch;
        while (!write_queue_.empty() && batch.size() < kMaxBatch) {
            batch.push_back(write_queue_.front());
            write_queue_.pop_front();
        }
        lock.unlock();
        commit_batch(batch);
        lock.lock();
        committing_ = false;
        for (WriteJob* done : batch) {
            done->done = true;
            if (done != &job) done->wake.notify_one();
        }
        // The next in line commits the next batch. Under the lock: a waiter's record lives on
        // its stack and is gone once it returns.
        if (!write_queue_.empty()) write_queue_.front()->wake.notify_one();
    }
    lock.unlock();
    if (job.error) std::rethrow_exception(job.error);
}

void SqliteDatabase::commit_batch(const std::vector<WriteJob*>& batch) {
    std::lock_guard hold(write_mutex_);
    try {
        writer_->run("BEGIN IMMEDIATE");
        for (WriteJob* job : batch) {
            writer_->run("SAVEPOINT job");
            try {
                (*job->work)(*writer_);
                writer_->run("RELEASE job");
            } catch (...) {
                job->error = std::current_exception();
                writer_->run("ROLLBACK TO job");
                writer_->run("RELEASE job");
            }
        }
        writer_->run("COMMIT");
    } catch (...) {
        // The transaction as a whole failed: nothing of the batch is kept.
        const auto error = std::current_exception();
        if (writer_->connection().in_transaction()) writer_->run("ROLLBACK");
        for (WriteJob* job : batch) job->error = error;
    }
}

void SqliteDatabase::migrate() {
    auto& connection = writer_->connection();
    int version = 0;
    {
        auto statement = connection.prepare("PRAGMA user_version");
        if (statement.step() == sqlite::Statement::Step::Row) {
            version = static_cast<int>(statement.column_int64(0));
        }
    }
    if (version > kSchemaVersion) {
        throw sqlite::Error(SQLITE_ERROR,
                            "the data file was written by a newer server (schema version " +
                                std::to_string(version) + ")");
    }
    for (; version < kSchemaVersion; ++version) {
        connection.exec("BEGIN IMMEDIATE");
        try {
            connection.exec(kMigrations[static_cast<std::size_t>(version)]);
            connection.exec("PRAGMA user_version = " + std::to_string(version + 1));
            connection.exec("COMMIT");
        } catch (...) {
            connection.exec("ROLLBACK");
            throw;
        }
    }
}

SqliteDatabase::Session* SqliteDatabase::open_reader(std::unique_lock<std::mutex>& lock) {
    if (opened_readers_ >= max_readers_) return nullptr;
    ++opened_readers_;
    // Opening reads the file: the other leases go on meanwhile.
    lock.unlock();
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(open_connection(file_, true));
    } catch (...) {
        lock.lock();
        --opened_readers_;
        throw;
    }
    lock.lock();
    readers_.push_back(std::move(session));
    return readers_.back().get();
}

SqliteDatabase::Lease::Lease(SqliteDatabase& db) : db_(db) {
    std::unique_lock lock(db_.readers_mutex_);
    if (db_.reader_waiters_.empty()) {
        if (!db_.idle_readers_.empty()) {
            session_ = db_.idle_readers_.back();
            db_.idle_readers_.pop_back();
            return;
        }
        if ((session_ = db_.open_reader(lock))) return;
    }
    ReaderWaiter waiter;
    db_.reader_waiters_.push_back(&waiter);
    waiter.handed_over.wait(lock, [&] { return waiter.session != nullptr; });
    session_ = waiter.session;
}

SqliteDatabase::Lease::~Lease() {
    std::lock_guard lock(db_.readers_mutex_);
    if (db_.reader_waiters_.empty()) {
        db_.idle_readers_.push_back(session_);
        return;
    }
    ReaderWaiter* oldest = db_.reader_waiters_.front();
    db_.reader_waiters_.pop_front();
    oldest->session = session_;
    // Still under the lock: the waiter's record lives on its stack and is gone once it wakes.
    oldest->handed_over.notify_one();
}

}  // namespace dovrik::server
