// A thin RAII layer over the SQLite C API, shared by the desktop host and the reference server.
// It owns handles and turns result codes into exceptions; policy (keys, pragmas, JSON) lives
// with the callers.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dovrik::sqlite {

// An SQLite failure: the primary result code and SQLite's own text.
class Error : public std::runtime_error {
  public:
    Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const noexcept { return code_; }

  private:
    int code_;
};

struct ConnectionCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};

class Statement {
  public:
    enum class Step { Row, Done };

    Statement() = default;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

    // False for a text that held only white space or comments.
    explicit operator bool() const noexcept { return static_cast<bool>(stmt_); }
    sqlite3_stmt* handle() const noexcept { return stmt_.get(); }

    Step step();
    // Rewinds the statement and ends the read or write it had under way; bindings stay.
    void reset();
    void clear_bindings();

    int parameter_count() const noexcept;
    void bind_null(int index);
    void bind_int64(int index, std::int64_t value);
    void bind_double(int index, double value);
    void bind_text(int index, std::string_view value);
    void bind_blob(int index, std::span<const std::uint8_t> value);

    int column_count() const noexcept;
    std::string_view column_name(int index) const noexcept;
    int column_type(int index) const noexcept;  // SQLITE_INTEGER, SQLITE_FLOAT, ...
    bool column_is_null(int index) const noexcept;
    std::int64_t column_int64(int index) const noexcept;
    double column_double(int index) const noexcept;
    std::string_view column_text(int index) const noexcept;
    std::span<const std::uint8_t> column_blob(int index) const noexcept;

    // SQLite's own verdict on whether the compiled statement writes to the database.
    bool readonly() const noexcept;

  private:
    void check_bind(int rc) const;

    sqlite3* db_ = nullptr;
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> stmt_;
};

class Connection {
  public:
    Connection() = default;
    // Opens with sqlite3_open_v2 and the given flags; throws Error on failure.
    static Connection open(const std::filesystem::path& path, int flags);

    explicit operator bool() const noexcept { return static_cast<bool>(db_); }
    sqlite3* handle() const noexcept { return db_.get(); }

    // Runs a script of any number of statements; rows are discarded.
    void exec(const std::string& sql);
    // Compiles the first statement of sql; `tail` (if given) receives what was not compiled.
    // `flags` are sqlite3_prepare_v3's (SQLITE_PREPARE_PERSISTENT for statements kept long).
    Statement prepare(std::string_view sql, std::string_view* tail = nullptr, unsigned flags = 0);

    std::int64_t changes() const noexcept;
    std::int64_t last_insert_rowid() const noexcept;
    bool in_transaction() const noexcept;
    std::string error_message() const;

  private:
    std::unique_ptr<sqlite3, ConnectionCloser> db_;
};

// Throws Error with the connection's message when rc is not SQLITE_OK.
void check(sqlite3* db, int rc);

}  // namespace dovrik::sqlite
