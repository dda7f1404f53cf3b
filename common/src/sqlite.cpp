/*
 * Thin wrappers over the SQLite C API that turn failing result codes into Error exceptions.
 * Connection owns the database handle, runs whole scripts and prepares Statements. Each Statement
 * keeps the raw database pointer only to read error messages. A Statement is stepped until it
 * reports Done. The views from column_text and column_blob point into SQLite's memory for the
 * current row. Bound text and blobs are copied by SQLite, so the caller's buffers may end right
 * after a bind.
 */
#include "dovrik/sqlite.hpp"

namespace dovrik::sqlite {

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK) {
        // With no handle, only the generic text for the code is available.
        throw Error(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }
}

Connection Connection::open(const std::filesystem::path& path, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Connection conn;
    conn.db_.reset(raw);  // sqlite3_open_v2 hands out a handle even on failure
    // conn already holds the handle, so throwing below does not leave it unowned.
    if (rc != SQLITE_OK) {
        throw Error(rc, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
    // This is set only after a successful open, so it affects later errors, whose Error codes then
    // carry SQLite's extended values.
    sqlite3_extended_result_codes(raw, 1);
    return conn;
}

void Connection::exec(const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // SQLite allocates the message and it must be freed with sqlite3_free, so its text is
        // copied before that call.
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw Error(rc, text);
    }
}

Statement Connection::prepare(std::string_view sql, std::string_view* tail, unsigned flags) {
    sqlite3_stmt* raw = nullptr;
    const char* rest = nullptr;
    const int rc =
        sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()), flags, &raw, &rest);
    // The handle is wrapped before the check, so the Statement owns whatever came back even when
    // check throws.
    Statement stmt(db_.get(), raw);
    check(db_.get(), rc);
    // tail views the rest of the caller's sql after the first statement, e.g. " SELECT 2" for
    // "SELECT ...; SELECT 2". It is valid only as long as that text lives.
    if (tail) {
        *tail = rest ? std::string_view(rest, sql.data() + sql.size() - rest) : std::string_view{};
    }
    return stmt;
}

std::int64_t Connection::changes() const noexcept {
    return sqlite3_changes64(db_.get());
}
std::int64_t Connection::last_insert_rowid() const noexcept {
    return sqlite3_last_insert_rowid(db_.get());
}
bool Connection::in_transaction() const noexcept {
    // SQLite leaves autocommit mode while a BEGIN is open, so 0 means a transaction is active.
    return sqlite3_get_autocommit(db_.get()) == 0;
}
std::string Connection::error_message() const {
    return sqlite3_errmsg(db_.get());
}

Statement::Step Statement::step() {
    const int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    // Any code other than a row or completion becomes an Error carrying the connection's latest
    // message.
    throw Error(rc, sqlite3_errmsg(db_));
}

void Statement::reset() {
    // The result of sqlite3_reset is discarded, so an error from the last step is not raised again
    // here.
    sqlite3_reset(stmt_.get());
}
void Statement::clear_bindings() {
    sqlite3_clear_bindings(stmt_.get());
}

int Statement::parameter_count() const noexcept {
    return sqlite3_bind_parameter_count(stmt_.get());
}

void Statement::check_bind(int rc) const {
    if (rc != SQLITE_OK) throw Error(rc, sqlite3_errmsg(db_));
}
void Statement::bind_null(int index) {
    check_bind(sqlite3_bind_null(stmt_.get(), index));
}
void Statement::bind_int64(int index, std::int64_t value) {
    check_bind(sqlite3_bind_int64(stmt_.get(), index, value));
}
void Statement::bind_double(int index, double value) {
    check_bind(sqlite3_bind_double(stmt_.get(), index, value));
}
void Statement::bind_text(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, so value need not outlive the
    // call.
    check_bind(sqlite3_bind_text64(stmt_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8));
}
void Statement::bind_blob(int index, std::span<const std::uint8_t> value) {
    check_bind(
        sqlite3_bind_blob64(stmt_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT));
}

int Statement::column_count() const noexcept {
    return sqlite3_column_count(stmt_.get());
}
std::string_view Statement::column_name(int index) const noexcept {
    const char* name = sqlite3_column_name(stmt_.get(), index);
    return name ? std::string_view(name) : std::string_view{};
}
int Statement::column_type(int index) const noexcept {
    return sqlite3_column_type(stmt_.get(), index);
}
bool Statement::column_is_null(int index) const noexcept {
    return column_type(index) == SQLITE_NULL;
}
std::int64_t Statement::column_int64(int index) const noexcept {
    return sqlite3_column_int64(stmt_.get(), index);
}
double Statement::column_double(int index) const noexcept {
    return sqlite3_column_double(stmt_.get(), index);
}
std::string_view Statement::column_text(int index) const noexcept {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), index));
    // The size is read after sqlite3_column_text so it measures the text form. The view stays
    // valid only until the next step, reset or type conversion of this column.
    const int size = sqlite3_column_bytes(stmt_.get(), index);
    return text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view{};
}
std::span<const std::uint8_t> Statement::column_blob(int index) const noexcept {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_.get(), index));
    const int size = sqlite3_column_bytes(stmt_.get(), index);
    // A zero-length blob can come back as a null pointer, which yields an empty span, the same as
    // a NULL column.
    return data ? std::span<const std::uint8_t>(data, static_cast<std::size_t>(size))
                : std::span<const std::uint8_t>{};
}
bool Statement::readonly() const noexcept {
    // True for statements that do not themselves write the database, such as a SELECT.
    return sqlite3_stmt_readonly(stmt_.get()) != 0;
}

}  // namespace dovrik::sqlite
