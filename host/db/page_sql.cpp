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

// Tables whose changes the sync engine never records: its own and the per-device rate cache.
bool unsynchronised(std::string_view table) {
    return table == "sync_rows" || table == "sync_state" || table == "fx_rates" ||
           table.starts_with("sqlite_");
}

// The generation prefix of a capture trigger's name, "sync_s<digits>_"; its length, or 0.
std::size_t capture_prefix(std::string_view name) {
    constexpr std::string_view kStart = "sync_s";
    if (!name.starts_with(kStart)) return 0;
    std::size_t pos = kStart.size();
    const std::size_t digits = pos;
    while (pos < name.size() && std::isdigit(static_cast<unsigned char>(name[pos]))) ++pos;
    if (pos == digits || pos >= name.size() || name[pos] != '_') return 0;
    return pos + 1;
}

// What the body of a capture trigger may do: read, and record the row in sync_rows.
bool capture_body_allows(int action, const char* third, const char* fourth) {
    const std::string_view table = third != nullptr ? third : "";
    const std::string_view column = fourth != nullptr ? fourth : "";
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
            return true;
        case SQLITE_INSERT:
            return table == "sync_rows";
        case SQLITE_UPDATE:
            return table == "sync_rows" && (column == "ts" || column == "dirty");
        case SQLITE_FUNCTION: {
            const std::string name = lower(fourth);
            return name == "json_array" || name == "strftime" || name == "like";
        }
        default:
            return false;
    }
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

std::vector<std::string> leading_keywords(std::string_view sql, std::size_t count) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (words.size() < count) {
        pos = skip_blank(sql, pos, false);
        std::string word;
        for (; pos < sql.size() && std::isalpha(static_cast<unsigned char>(sql[pos])); ++pos) {
            word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[pos]))));
        }
        if (word.empty()) break;
        words.push_back(std::move(word));
    }
    return words;
}

bool capture_trigger_name(std::string_view name, std::string_view table) {
    const std::size_t prefix = capture_prefix(name);
    if (prefix == 0 || table.empty() || unsynchronised(table)) return false;
    const std::string_view rest = name.substr(prefix);
    if (!rest.starts_with(table) || rest.size() <= table.size() || rest[table.size()] != '_') {
        return false;
    }
    const std::string_view event = rest.substr(table.size() + 1);
    return event == "insert" || event == "update" || event == "delete";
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

PageSql::Confined::Confined(PageSql& page, bool batch) : page_(page), outermost_(!page.confined_) {
    if (!outermost_) return;
    previous_attach_limit_ = sqlite3_limit(page.db_, SQLITE_LIMIT_ATTACHED, 0);
    page_.confined_ = true;
    page_.batch_ = batch;
    page_.refusal_.reset();
    page_.batch_only_ = false;
}

PageSql::Confined::~Confined() {
    if (!outermost_) return;
    page_.confined_ = false;
    page_.batch_ = false;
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
    // The authorizer cannot see IF NOT EXISTS: the text must say it (a trigger that exists
    // already is then left alone).
    if (statement && first_keyword(sql) == "CREATE") {
        const std::vector<std::string> words = leading_keywords(sql, 5);
        const auto word = [&](std::size_t i) { return i < words.size() ? words[i] : ""; };
        const bool temporary = word(1) == "TEMP" || word(1) == "TEMPORARY";
        const bool trigger = word(temporary ? 2 : 1) == "TRIGGER";
        if (trigger && (temporary || word(2) != "IF" || word(3) != "NOT" || word(4) != "EXISTS")) {
            throw Refused{Refused::Kind::other, "CREATE TRIGGER"};
        }
    }
    return statement;
}

int PageSql::authorize(void* self, int action, const char* third, const char* fourth, const char*,
                       const char* trigger_or_view) {
    return static_cast<PageSql*>(self)->decide(action, third, fourth, trigger_or_view);
}

int PageSql::refuse(Refused refused) {
    // The first refusal is the one that explains the failure.
    if (confined_ && !refusal_) refusal_ = std::move(refused);
    return SQLITE_DENY;
}

int PageSql::decide(int action, const char* third, const char* fourth, const char* trigger) {
    // A page made the capture triggers, so their bodies are held to their job also when the
    // host's own work makes them fire.
    if (trigger != nullptr && capture_prefix(trigger) != 0 &&
        !capture_body_allows(action, third, fourth)) {
        return refuse(Refused{Refused::Kind::other, std::string("триггер ") + trigger});
    }
    if (!confined_) return SQLITE_OK;
    switch (action) {
        case SQLITE_CREATE_TRIGGER:
            if (third != nullptr && fourth != nullptr && capture_trigger_name(third, fourth)) {
                return SQLITE_OK;
            }
            return refuse(Refused{Refused::Kind::other, "CREATE TRIGGER"});
        case SQLITE_CREATE_TEMP_TRIGGER:
            return refuse(Refused{Refused::Kind::other, "CREATE TEMP TRIGGER"});
        case SQLITE_PRAGMA:
            // Lets a batch write parents and children in any order; SQLite resets it when the
            // batch's transaction ends.
            if (batch_ && lower(third) == "defer_foreign_keys" && lower(fourth) == "on") {
                batch_only_ = true;
                return SQLITE_OK;
            }
            break;
        default:
            break;
    }
    std::optional<Refused> refused = verdict(action, third, fourth);
    if (!refused) return SQLITE_OK;
    return refuse(std::move(*refused));
}

}  // namespace dovrik::db
