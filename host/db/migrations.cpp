/*
 * Applies the embedded SQL migrations inside one transaction, with SQLite's user_version counting
 * the scripts applied. migrate checks the requested target and the stored version, runs each
 * missing script in order, writes the new version and commits. A failure rolls the transaction
 * back. Failure texts name the step reached, down to the script and statement number.
 */
#include "db/migrations.hpp"

#include <stdexcept>
#include <string>

#include "db/db_error.hpp"

namespace dovrik::db {
namespace {

// Runs every statement of a script, reading and discarding any rows. `failed_statement`
// receives the 1-based number of the statement that failed.
void run_script(sqlite::Connection& connection, std::string_view script, int& failed_statement) {
    std::string_view rest = script;
    failed_statement = 0;
    while (!rest.empty()) {
        // The count is taken before prepare, so when prepare or a step throws, the caller still
        // sees the number of the failing statement.
        ++failed_statement;
        std::string_view tail;
        sqlite::Statement statement = connection.prepare(rest, &tail);
        // A piece that prepares to no statement, such as a trailing comment, is skipped but still
        // counted.
        if (statement) {
            while (statement.step() == sqlite::Statement::Step::Row) {
            }
        }
        rest = tail;
    }
}

void rollback(sqlite::Connection& connection) {
    // There is nothing to undo when BEGIN itself failed or SQLite has already ended the
    // transaction.
    if (!connection.in_transaction()) return;
    try {
        connection.exec("ROLLBACK");
    } catch (const sqlite::Error&) {
        // The failure being reported matters more than this one.
    }
}

}  // namespace

int read_user_version(sqlite::Connection& connection) {
    try {
        sqlite::Statement statement = connection.prepare("PRAGMA user_version");
        statement.step();
        return static_cast<int>(statement.column_int64(0));
    } catch (const sqlite::Error& error) {
        throw DbError::sqlite(error.what());
    }
}

void migrate(sqlite::Connection& connection, int target) {
    const std::span<const Migration> migrations = embedded_migrations();
    const int known = static_cast<int>(migrations.size());
    if (target < 0 || target > known) {
        // A target out of range is a caller error, so it is reported as invalid_argument rather
        // than as a DbError.
        throw std::invalid_argument("migration target outside the embedded list");
    }
    const int version = read_user_version(connection);
    if (version > known) {
        throw DbError::migration("версия базы данных " + std::to_string(version) +
                                 " новее известных программе миграций (" + std::to_string(known) +
                                 ")");
    }
    if (version < 0) {
        throw DbError::migration("версия базы данных " + std::to_string(version) +
                                 " отрицательна и не соответствует ни одной миграции");
    }
    // The schema never moves down: a stored version at or above the target is left as it is.
    if (version >= target) return;

    std::string step = "BEGIN";
    try {
        connection.exec("BEGIN DEFERRED");
        for (int n = version + 1; n <= target; ++n) {
            // Version 3 with target 5 runs migrations[3] and migrations[4], which are the fourth
            // and fifth scripts.
            const Migration& migration = migrations[static_cast<std::size_t>(n - 1)];
            int statement = 0;
            try {
                run_script(connection, migration.sql, statement);
            } catch (const sqlite::Error&) {
                step = std::string(migration.name) + ", инструкция " + std::to_string(statement);
                throw;
            }
        }
        step = "установка user_version";
        // The version is set inside the transaction, so it commits or rolls back together with the
        // schema changes.
        connection.exec("PRAGMA user_version = " + std::to_string(target));
        step = "COMMIT";
        connection.exec("COMMIT");
    } catch (const sqlite::Error& error) {
        rollback(connection);
        throw DbError::migration(step + ": " + error.what());
    } catch (...) {
        rollback(connection);
        throw;
    }
}

}  // namespace dovrik::db
