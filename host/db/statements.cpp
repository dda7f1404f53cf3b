#include "db/statements.hpp"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

#include "db/db_error.hpp"
#include "db/json_sql.hpp"
#include "db/page_sql.hpp"

namespace dovrik::db {
namespace {

using json = nlohmann::json;
using Lease = sqlite::StatementCache::Lease;

// The page sends a few hundred distinct statement texts at most; the bound only keeps a page
// that builds texts on the fly from growing the cache without end.
constexpr std::size_t kCachedStatements = 256;

enum class Command { execute, query, batch };

PageSql& page_of(OpenDatabase& database) {
    if (!database.page_sql) {
        database.page_sql = std::make_unique<PageSql>(database.connection, kCachedStatements);
    }
    return *database.page_sql;
}

// A statement the rules refused, in the words of the command that was asked to run it: db_query
// keeps its read-only text for anything that would change a setting, and a batch its own text
// for the transaction it runs itself.
DbError refusal_error(const Refused& refused, Command command) {
    if (command == Command::query && refused.kind == Refused::Kind::setting) {
        return DbError::not_read_only();
    }
    if (command == Command::batch && refused.kind == Refused::Kind::transaction) {
        return DbError::sqlite(
            "пакет сам управляет транзакцией: BEGIN, COMMIT, END и ROLLBACK в нём недопустимы");
    }
    return DbError::refused(refused.what);
}

// SQLite's failure, or the refusal behind it when the rules caused it.
DbError failure(PageSql& page, const sqlite::Error& error, Command command) {
    if (std::optional<Refused> refused = page.take_refusal()) {
        return refusal_error(*refused, command);
    }
    return DbError::sqlite(error.what());
}

// The page's statement for exactly one statement text: from the cache, or compiled under the
// rules and kept. Nothing of it has run yet.
Lease prepare_single(OpenDatabase& database, std::string_view sql, Command command) {
    PageSql& page = page_of(database);
    if (Lease cached = page.cached(sql)) return cached;
    std::string_view tail;
    sqlite::Statement statement;
    try {
        const PageSql::Confined confined(page);
        statement = page.compile(database.connection, sql, &tail);
    } catch (const Refused& refused) {
        throw refusal_error(refused, command);
    } catch (const sqlite::Error& error) {
        throw DbError::sqlite(error.what());
    }
    if (!statement) throw DbError::sqlite("текст SQL не содержит ни одной инструкции");
    if (!only_blank_or_comments(tail)) {
        throw DbError::sqlite("текст SQL должен содержать ровно одну инструкцию");
    }
    // Kept, it would run again from the cache without the rules, outside a batch too.
    if (page.take_batch_only()) return sqlite::StatementCache::lend_uncached(std::move(statement));
    return page.keep(sql, std::move(statement));
}

DbError returned_rows() {
    return DbError::sqlite("инструкция вернула строки; запросы со строками идут через db_query");
}

// The host's own statements (savepoints, the batch's transaction): outside the page's rules.
void exec(sqlite::Connection& connection, const char* sql) {
    try {
        connection.exec(sql);
    } catch (const sqlite::Error& error) {
        throw DbError::sqlite(error.what());
    }
}

// One step under the page's rules: true when the statement produced a row.
bool step(OpenDatabase& database, sqlite::Statement& statement, Command command) {
    PageSql& page = page_of(database);
    try {
        const PageSql::Confined confined(page);
        return statement.step() == sqlite::Statement::Step::Row;
    } catch (const sqlite::Error& error) {
        throw failure(page, error, command);
    }
}

// Steps once; a statement that produces a row is refused. The caller undoes what it wrote.
ExecuteResult step_without_rows(OpenDatabase& database, sqlite::Statement& statement,
                                Command command) {
    if (step(database, statement, command)) throw returned_rows();
    return {database.connection.changes(), database.connection.last_insert_rowid()};
}

}  // namespace

json to_json(const ExecuteResult& result) {
    // Built in place: the initializer-list form copies every member and costs several times
    // more, which shows in a batch of thousands of statements.
    json answer(json::value_t::object);
    auto& members = answer.get_ref<json::object_t&>();
    members.emplace("changes", result.changes);
    members.emplace("last_id", result.last_id);
    return answer;
}

std::string to_json_text(const std::vector<ExecuteResult>& results) {
    static constexpr std::string_view kChanges = "{\"changes\":";
    static constexpr std::string_view kLastId = ",\"last_id\":";
    // Two 20-digit numbers, the keys, the braces and a comma per result.
    constexpr std::size_t kMostPerResult = 2 * 20 + kChanges.size() + kLastId.size() + 2;
    JsonText out;
    char* end = out.reserve(2 + results.size() * kMostPerResult);
    *end++ = '[';
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (i != 0) *end++ = ',';
        end = std::copy(kChanges.begin(), kChanges.end(), end);
        end = std::to_chars(end, end + 20, results[i].changes).ptr;
        end = std::copy(kLastId.begin(), kLastId.end(), end);
        end = std::to_chars(end, end + 20, results[i].last_id).ptr;
        *end++ = '}';
    }
    *end++ = ']';
    out.commit(end);
    return std::move(out).take();
}

ExecuteResult execute_statement(OpenDatabase& database, std::string_view sql, const json& params) {
    check_parameters(params);
    Lease statement = prepare_single(database, sql, Command::execute);
    bind_parameters(*statement, params);
    // A writing statement that can return rows (INSERT ... RETURNING) has already written when
    // its first row appears; a savepoint lets the refusal take the write back.
    if (statement->column_count() == 0 || statement->readonly()) {
        return step_without_rows(database, *statement, Command::execute);
    }
    sqlite::Connection& connection = database.connection;
    exec(connection, "SAVEPOINT dovrik_execute");
    try {
        const ExecuteResult result = step_without_rows(database, *statement, Command::execute);
        statement.release();
        exec(connection, "RELEASE dovrik_execute");
        return result;
    } catch (...) {
        statement.release();
        try {
            connection.exec("ROLLBACK TO dovrik_execute; RELEASE dovrik_execute");
        } catch (const sqlite::Error&) {
            // SQLite has already rolled the transaction back.
        }
        throw;
    }
}

std::string query_rows(OpenDatabase& database, std::string_view sql, const json& params) {
    Lease statement = prepare_single(database, sql, Command::query);
    if (!statement->readonly()) throw DbError::not_read_only();
    check_parameters(params);
    bind_parameters(*statement, params);
    JsonText out;
    out.push_back('[');
    // The column names are read once the first row is there: a kept statement is compiled
    // again by its first step when the schema changed since, and its columns may change too.
    std::optional<RowWriter> writer;
    while (step(database, *statement, Command::query)) {
        if (writer) {
            out.push_back(',');
        } else {
            writer.emplace(*statement);
        }
        writer->append_row(out, *statement);
    }
    out.push_back(']');
    return std::move(out).take();
}

std::string query_batch(OpenDatabase& database, const json& statements) {
    static const json kNoParams = json::array();
    sqlite::Connection& connection = database.connection;
    // One read transaction keeps the answers consistent with each other; a connection already
    // inside a transaction (there is none between commands today) is left to its owner.
    const bool own_transaction = !connection.in_transaction();
    if (own_transaction) exec(connection, "BEGIN DEFERRED");
    JsonText out;
    out.push_back('[');
    try {
        for (std::size_t i = 0; i < statements.size(); ++i) {
            if (i != 0) out.push_back(',');
            const json& item = statements[i];
            try {
                if (!item.is_object() || !item.contains("sql") || !item["sql"].is_string()) {
                    throw DbError::sqlite("в пакете инструкция без текста SQL");
                }
                const auto params = item.find("params");
                const std::string rows =
                    query_rows(database, item["sql"].get_ref<const std::string&>(),
                               params == item.end() ? kNoParams : *params);
                out.append("{\"rows\":");
                out.append(rows);
                out.push_back('}');
            } catch (const CommandError& error) {
                out.append("{\"error\":");
                append_json_string(out, error.message());
                out.push_back('}');
            }
        }
    } catch (...) {
        if (own_transaction && connection.in_transaction()) {
            try {
                connection.exec("ROLLBACK");
            } catch (const sqlite::Error&) {
                // The connection reports the transaction as gone already.
            }
        }
        throw;
    }
    // Only reads ran, so ending the transaction either way keeps the same data; a failed
    // statement may already have ended it.
    if (own_transaction && connection.in_transaction()) exec(connection, "COMMIT");
    out.push_back(']');
    return std::move(out).take();
}

std::vector<ExecuteResult> run_batch(OpenDatabase& database, const json& statements) {
    sqlite::Connection& connection = database.connection;
    std::vector<ExecuteResult> results;
    results.reserve(statements.size());
    exec(connection, "BEGIN DEFERRED");
    try {
        {
            // One scope for the whole loop: only the page's statements run inside it, the
            // transaction around them is the host's.
            const PageSql::Confined confined(page_of(database), true);
            for (const json& item : statements) {
                // One pass over the statement's fields: cheaper than two look-ups by name.
                static const json kNoParams = json::array();
                const json* sql_field = nullptr;
                const json* params_field = &kNoParams;
                if (item.is_object()) {
                    for (const auto& [name, value] : item.get_ref<const json::object_t&>()) {
                        if (name == "sql") sql_field = &value;
                        if (name == "params") params_field = &value;
                    }
                }
                if (sql_field == nullptr || !sql_field->is_string()) {
                    throw DbError::sqlite("в пакете инструкция без текста SQL");
                }
                const std::string_view sql = sql_field->get_ref<const std::string&>();
                const json& params = *params_field;
                check_parameters(params);
                Lease statement = prepare_single(database, sql, Command::batch);
                bind_parameters(*statement, params);
                results.push_back(step_without_rows(database, *statement, Command::batch));
            }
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
