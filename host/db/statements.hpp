// The three ways the interface runs SQL on the open database. Each throws DbError with the
// exact text the interface receives; the caller holds the slot's mutex. The page's statements
// go through the database's PageSql (page_sql.hpp): its statement cache and its rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/open_database.hpp"

namespace dovrik::db {

struct ExecuteResult {
    std::int64_t changes;
    std::int64_t last_id;
};

nlohmann::json to_json(const ExecuteResult& result);
// The results of a batch as the JSON text of an array of {"changes":n,"last_id":n}, written
// directly: a batch of thousands would otherwise pay for as many JSON objects.
std::string to_json_text(const std::vector<ExecuteResult>& results);

// Runs one statement that returns no rows.
ExecuteResult execute_statement(OpenDatabase& database, std::string_view sql,
                                const nlohmann::json& params);

// Runs one read-only statement; answers the rows as a JSON array text.
std::string query_rows(OpenDatabase& database, std::string_view sql, const nlohmann::json& params);

// Runs each of `statements` (objects with "sql" and optional "params") as query_rows would,
// inside one read transaction so that all of them see the same state of the database. Answers
// a JSON array text with one entry per statement, in order: {"rows":[...]} or, when that
// statement failed, {"error":"text"}; one statement's failure leaves the others' rows intact.
std::string query_batch(OpenDatabase& database, const nlohmann::json& statements);

// Runs every statement of `statements` (objects with "sql" and optional "params") in one
// transaction: all of them apply, or none does.
std::vector<ExecuteResult> run_batch(OpenDatabase& database, const nlohmann::json& statements);

}  // namespace dovrik::db
