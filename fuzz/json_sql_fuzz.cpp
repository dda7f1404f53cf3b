// Hostile statement parameters and stored text: a JSON array of parameters is checked, bound
// to a statement that selects them back, and the row is written as JSON text, which must parse
// and give the integers and texts back. Raw bytes as stored text must come out as valid JSON.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/db_error.hpp"
#include "db/json_sql.hpp"
#include "dovrik/bounded_json.hpp"

using namespace dovrik;

namespace {

sqlite::Connection& connection() {
    static sqlite::Connection db = sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE);
    return db;
}

std::string row_json(sqlite::Statement& statement) {
    db::JsonText out;
    const db::RowWriter writer(statement);
    writer.append_row(out, statement);
    return std::move(out).take();
}

void parameters(std::string_view text) {
    const nlohmann::json params = parse_bounded_json_or_discarded(text);
    if (params.is_discarded() || !params.is_array() || params.empty() || params.size() > 64) return;
    try {
        db::check_parameters(params);
    } catch (const db::DbError&) {
        return;
    }
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < params.size(); ++i) {
        sql += (i ? ", ?" : "?") + std::to_string(i + 1) + " AS c" + std::to_string(i);
    }
    sqlite::Statement statement = connection().prepare(sql);
    try {
        db::bind_parameters(statement, params);
    } catch (const db::DbError&) {
        return;
    }
    if (statement.step() != sqlite::Statement::Step::Row) __builtin_trap();
    const nlohmann::json row = parse_bounded_json_or_discarded(row_json(statement));
    if (!row.is_object()) __builtin_trap();
    for (std::size_t i = 0; i < params.size(); ++i) {
        const nlohmann::json& in = params[i];
        const nlohmann::json& out = row.at("c" + std::to_string(i));
        // Integers that fit 64 signed bits, texts and nulls come back exactly.
        const bool exact = in.is_string() || in.is_null() ||
                           (in.is_number_integer() &&
                            !(in.is_number_unsigned() && in.get<std::uint64_t>() > INT64_MAX));
        if (exact && in != out) __builtin_trap();
    }
}

void stored_text(std::string_view bytes) {
    sqlite::Statement statement = connection().prepare("SELECT CAST(?1 AS TEXT) AS t");
    statement.bind_blob(
        1, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    statement.step();
    const nlohmann::json row = parse_bounded_json_or_discarded(row_json(statement));
    if (!row.is_object() || !row["t"].is_string()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        stored_text(text);
    } else {
        parameters(text);
    }
    return 0;
}
