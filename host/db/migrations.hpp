// The schema migrations compiled into the program and the runner that applies them. SQLite's
// user_version counts the applied migrations.
#pragma once

#include <span>
#include <string_view>

#include "dovrik/sqlite.hpp"

namespace dovrik::db {

struct Migration {
    std::string_view name;  // identifies the script in failure texts, e.g. "0006_finance.sql"
    std::string_view sql;   // several statements, comments allowed
};

// The schema version the program writes: the number of embedded migrations.
inline constexpr int kSchemaVersion = 24;

// All migrations in order; migration n (1-based) brings the schema to version n. Defined by the
// source generated from host/migrations/*.sql.
std::span<const Migration> embedded_migrations();

int read_user_version(sqlite::Connection& connection);

// Brings the schema from its current version to `target` (normally kSchemaVersion; tests stop
// earlier) in one transaction. A version above the known migrations or below zero is refused;
// a failing script rolls everything back, leaving the old version. Throws DbError
// ("ошибка миграции: ...").
void migrate(sqlite::Connection& connection, int target = kSchemaVersion);

}  // namespace dovrik::db
