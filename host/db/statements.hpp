// The three ways the interface runs SQL on the open connection. Each throws DbError with the
// exact text the interface receives; the caller holds the slot's mutex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "dovrik/sqlite.hpp"

namespace dovrik::db {

struct ExecuteResult {
    std::int64_t changes;
    std::int64_t last_id;
};

nlohmann::json to_json(const ExecuteResult& result);

// Runs one statement that returns no rows.
ExecuteResult execute_statement(sqlite::Connection& connection, std::string_view sql,
                                const nlohmann::json& params);

// Runs one read-only statement; answers the rows as a JSON array text.
std::string query_rows(sqlite::Connection& connection, std::string_view sql,
                       const nlohmann::json& params);

// Runs every statement of `statements` (objects with "sql" and optional "params") in one
// transaction: all of them apply, or none does.
std::vector<ExecuteResult> run_batch(sqlite::Connection& connection,
                                     const nlohmann::json& statements);

// True when the text after a compiled statement holds nothing but white space, comments and
// semicolons.
bool only_blank_or_comments(std::string_view sql);

}  // namespace dovrik::db
