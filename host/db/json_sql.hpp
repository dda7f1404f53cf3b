// The two conversions between the interface's JSON and SQLite values: parameters in, rows out.
// Rows are written straight into JSON text, because a query of many rows must not pay for a
// JSON object tree it would only serialise again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "dovrik/sqlite.hpp"

namespace dovrik::db {

// Refuses (DbError "неподдерживаемый тип параметра") an array, object or binary element, so a
// bad element fails the call before any SQL runs.
void check_parameters(const nlohmann::json& params);

// Binds the elements of `params` to the statement's parameters 1, 2, 3, ... The element count
// must equal the statement's parameter count. `params` must outlive the statement's next step:
// text is bound without a copy.
void bind_parameters(sqlite::Statement& statement, const nlohmann::json& params);

// Appends `text` as a JSON string literal; invalid UTF-8 becomes U+FFFD, one per maximal
// invalid subsequence.
void append_json_string(std::string& out, std::string_view text);

// Writes the current row of a statement as a JSON object. The key order (ascending bytes) and
// the choice among same-named columns (the later one) are worked out once per statement.
class RowWriter {
  public:
    explicit RowWriter(const sqlite::Statement& statement);
    void append_row(std::string& out, const sqlite::Statement& statement) const;

  private:
    struct Key {
        std::string prefix;  // `"name":`, preceded by a comma for all but the first key
        int column;
    };
    std::vector<Key> keys_;
};

}  // namespace dovrik::db
