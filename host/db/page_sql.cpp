#include "db/page_sql.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace dovrik::db {
namespace {

// Pragmas that only report: their argument names a table or index, or limits a check.
constexpr std::array<std::string_view, 10> kQueryPragmas{
    "foreign_key_check", "foreign_key_list", "index_info", "index_list", "index_xinfo",
    "integrity_check",   "quick_check",      "table_info", "table_list", "table_xinfo"};

// Pragmas whose current value the page may read (without a value they change nothing).
constexpr std::array<std::string_view, 19> kReadablePragmas{
    "application_id", "auto_vacuum",    "cache_size",  "collation_list", "compile_options",
    "data_version",   "database_list",  "encoding",    "foreign_keys",   "freelist_count",
    "function_list",  "journal_mode",   "module_list", "page_count",     "page_size",
    "pragma_list",    "schema_version", "synchronous", "user_version"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string lower(const char* text) {
    std::string out = text != nullptr ? text : "";
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The rules, action by action (arguments as sqlite3_set_authorizer documents them).
std::optional<Refused> verdict(int action, const char* third, const char* fourth) {
    using Kind = Refused::Kind;
    switch (action) {
        case SQLITE_PRAGMA: {
            const std::string name = lower(third);
            if (listed(kQueryPragmas, name)) return std::nullopt;
            if (fourth == nullptr && listed(kReadablePragmas, name)) return std::nullopt;
            return Refused{fourth != nullptr ? Kind::setting : Kind::other, "PRAGMA " + name};
        }
        case SQLITE_ATTACH:
            return Refused{Kind::other, "ATTACH"};
        case SQLITE_DETACH:
            return Refused{Kind::other, "DETACH"};
        case SQLITE_TRANSACTION:
            return Refused{Kind::transaction, third != nullptr ? third : "BEGIN"};
        case SQLITE_SAVEPOINT: {
            const std::string_view operation = third != nullptr ? third : "";
            return Refused{Kind::transaction, operation == "RELEASE"    ? "RELEASE"
                                              : operation == "ROLLBACK" ? "ROLLBACK TO"
                                                                        : "SAVEPOINT"};
        }
        case SQLITE_FUNCTION: {
            // sqlcipher_export copies the database into an attached file in any format.
            const std::string name = lower(fourth);
            if (name.starts_with("sqlcipher")) return Refused{Kind::other, "функция " + name};
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Skips white space and comments from `pos` (and semicolons when asked); answers the position
// of the next token.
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

}  // namespace

std::string first_keyword(std::string_view sql) {
    std::size_t pos = skip_blank(sql, 0, false);
    std::string word;
    for (; pos < sql.size() && std::isalpha(static_cast<unsigned char>(sql[pos])); ++pos) {
        word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[pos]))));
    }
    return word;
}

bool only_blank_or_comments(std::string_view sql) {
    return skip_blank(sql, 0, true) == sql.size();
}

PageSql::PageSql(const sqlite::Connection& connection, std::size_t cache_capacity)
    : db_(connection.handle()), statements_(cache_capacity) {
    int enabled = 0;
    sqlite::check(db_, sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, &enabled));
    sqlite::check(db_, sqlite3_set_authorizer(db_, &PageSql::authorize, this));
}

PageSql::Confined::Confined(PageSql& page) : page_(page), outermost_(!page.confined_) {
    if (!outermost_) return;
    previous_attach_limit_ = sqlite3_limit(page.db_, SQLITE_LIMIT_ATTACHED, 0);
    page_.confined_ = true;
    page_.refusal_.reset();
}

PageSql::Confined::~Confined() {
    if (!outermost_) return;
    page_.confined_ = false;
    sqlite3_limit(page_.db_, SQLITE_LIMIT_ATTACHED, previous_attach_limit_);
}

sqlite::Statement PageSql::compile(sqlite::Connection& connection, std::string_view sql,
                                   std::string_view* tail) {
    sqlite::Statement statement;
    try {
        statement = connection.prepare(sql, tail, SQLITE_PREPARE_PERSISTENT);
    } catch (const sqlite::Error&) {
        if (std::optional<Refused> refused = take_refusal()) throw *refused;
        throw;
    }
    // VACUUM compiles without consulting the authorizer; it rewrites the whole file, and with
    // INTO writes a plain copy of it to any path.
    if (statement && first_keyword(sql) == "VACUUM") throw Refused{Refused::Kind::other, "VACUUM"};
    return statement;
}

int PageSql::authorize(void* self, int action, const char* third, const char* fourth, const char*,
                       const char*) {
    return static_cast<PageSql*>(self)->decide(action, third, fourth);
}

int PageSql::decide(int action, const char* third, const char* fourth) {
    if (!confined_) return SQLITE_OK;
    std::optional<Refused> refused = verdict(action, third, fourth);
    if (!refused) return SQLITE_OK;
    // The first refusal is the one that explains the failure.
    if (!refusal_) refusal_ = std::move(refused);
    return SQLITE_DENY;
}

}  // namespace dovrik::db
