#include "db/statements.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "db/db_error.hpp"
#include "db/json_sql.hpp"

namespace dovrik::db {
namespace {

using json = nlohmann::json;

// Skips white space and comments from `pos`; answers the position of the next token.
std::size_t skip_blank(std::string_view sql, std::size_t pos, bool skip_semicolons) {
    while (pos < sql.size()) {
        const char c = sql[pos];
        if (std::isspace(static_cast<unsigned char>(c)) || (skip_semicolons && c == ';')) {
            ++pos;
        } else if (sql.substr(pos, 2) == "--") {
            const std::size_t eol = sql.find('\n', pos);
            pos = eol == std::string_view::npos ? sql.size() : eol + 1;
        } else if (sql.substr(pos, 2) == "/*") {
            // SQLite accepts a block comment that runs to the end of the text.
            const std::size_t close = sql.find("*/", pos + 2);
            pos = close == std::string_view::npos ? sql.size() : close + 2;
        } else {
            break;
        }
    }
    return pos;
}

// A statement that ends or opens a transaction would break a batch's all-or-nothing promise:
// its COMMIT would make the statements before it permanent.
bool controls_transaction(std::string_view sql) {
    const std::size_t start = skip_blank(sql, 0, false);
    std::size_t end = start;
    while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end]))) ++end;
    const std::string_view word = sql.substr(start, end - start);
    static constexpr std::array<std::string_view, 4> kWords{"BEGIN", "COMMIT", "END", "ROLLBACK"};
    return std::any_of(kWords.begin(), kWords.end(), [&](std::string_view keyword) {
        return keyword.size() == word.size() &&
               std::equal(word.begin(), word.end(), keyword.begin(), [](char a, char b) {
                   return std::toupper(static_cast<unsigned char>(a)) == b;
               });
    });
}

sqlite::Statement prepare_single(sqlite::Connection& connection, std::string_view sql) {
    std::string_view tail;
    sqlite::Statement statement;
    try {
        statement = connection.prepare(sql, &tail);
    } catch (const sqlite::Error& error) {
        throw DbError::sqlite(error.what());
    }
    if (!statement) throw DbError::sqlite("текст SQL не содержит ни одной инструкции");
    if (!only_blank_or_comments(tail)) {
        throw DbError::sqlite("текст SQL должен содержать ровно одну инструкцию");
    }
    return statement;
}

DbError returned_rows() {
    return DbError::sqlite("инструкция вернула строки; запросы со строками идут через db_query");
}

void exec(sqlite::Connection& connection, const char* sql) {
    try {
        connection.exec(sql);
    } catch (const sqlite::Error& error) {
        throw DbError::sqlite(error.what());
    }
}

// Steps once; a statement that produces a row is refused. The caller undoes what it wrote.
ExecuteResult step_without_rows(sqlite::Connection& connection, sqlite::Statement& statement) {
    sqlite::Statement::Step step;
    try {
        step = statement.step();
    } catch (const sqlite::Error& error) {
        throw DbError::sqlite(error.what());
    }
    if (step == sqlite::Statement::Step::Row) throw returned_rows();
    return {connection.changes(), connection.last_insert_rowid()};
}

}  // namespace

bool only_blank_or_comments(std::string_view sql) {
    return skip_blank(sql, 0, true) == sql.size();
}

json to_json(const ExecuteResult& result) {
    // Built in place: the initializer-list form copies every member and costs several times
    // more, which shows in a batch of thousands of statements.
    json answer(json::value_t::object);
    auto& members = answer.get_ref<json::object_t&>();
    members.emplace("changes", result.changes);
    members.emplace("last_id", result.last_id);
    return answer;
}

ExecuteResult execute_statement(sqlite::Connection& connection, std::string_view sql,
                                const json& params) {
    check_parameters(params);
    sqlite::Statement statement = prepare_single(connection, sql);
    bind_parameters(statement, params);
    // A writing statement that can return rows (INSERT ... RETURNING) has already written when
    // its first row appears; a savepoint lets the refusal take the write back.
    if (statement.column_count() == 0 || statement.readonly()) {
        return step_without_rows(connection, statement);
    }
    exec(connection, "SAVEPOINT dovrik_execute");
    try {
        const ExecuteResult result = step_without_rows(connection, statement);
        statement = sqlite::Statement();
        exec(connection, "RELEASE dovrik_execute");
        return result;
    } catch (...) {
        statement = sqlite::Statement();
        try {
            connection.exec("ROLLBACK TO dovrik_execute; RELEASE dovrik_execute");
        } catch (const sqlite::Error&) {
            // SQLite has already rolled the transaction back.
        }
        throw;
    }
}

std::string query_rows(sqlite::Connection& connection, std::string_view sql, const json& params) {
    sqlite::Statement statement = prepare_single(connection, sql);
    if (!statement.readonly()) throw DbError::not_read_only();
    const RowWriter writer(statement);
    check_parameters(params);
    bind_parameters(statement, params);
    JsonText out;
    out.push_back('[');
    try {
        bool first = true;
        while (statement.step() == sqlite::Statement::Step::Row) {
            if (!first) out.push_back(',');
            first = false;
            writer.append_row(out, statement);
        }
    } catch (const sqlite::Error& error) {
        throw DbError::sqlite(error.what());
    }
    out.push_back(']');
    return std::move(out).take();
}

std::vector<ExecuteResult> run_batch(sqlite::Connection& connection, const json& statements) {
    std::vector<ExecuteResult> results;
    results.reserve(statements.size());
    exec(connection, "BEGIN DEFERRED");
    try {
        for (const json& item : statements) {
            const auto sql_field = item.find("sql");
            if (sql_field == item.end() || !sql_field->is_string()) {
                throw DbError::sqlite("в пакете инструкция без текста SQL");
            }
            const std::string_view sql = sql_field->get_ref<const std::string&>();
            const auto params_field = item.find("params");
            static const json kNoParams = json::array();
            const json& params = params_field == item.end() ? kNoParams : *params_field;
            check_parameters(params);
            sqlite::Statement statement = prepare_single(connection, sql);
            if (controls_transaction(sql)) {
                throw DbError::sqlite(
                    "пакет сам управляет транзакцией: BEGIN, COMMIT, END и "
                    "ROLLBACK в нём недопустимы");
            }
            bind_parameters(statement, params);
            results.push_back(step_without_rows(connection, statement));
        }
        exec(connection, "COMMIT");
    } catch (...) {
        // Whatever failed, the connection must not stay inside this batch's transaction.
        if (connection.in_transaction()) {
            try {
                connection.exec("ROLLBACK");
            } catch (const sqlite::Error&) {
                // Nothing more can be done: the connection reports the transaction as gone.
            }
        }
        throw;
    }
    return results;
}

}  // namespace dovrik::db
