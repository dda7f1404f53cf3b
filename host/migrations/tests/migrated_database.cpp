#include "migrated_database.hpp"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "dovrik/crypto.hpp"

namespace dovrik::migrations_test {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<MigrationScript> load_scripts() {
    const std::regex script_name(R"(^(\d{4})_[a-z0-9_]+\.sql$)");
    std::vector<MigrationScript> scripts;
    for (const auto& entry : fs::directory_iterator(DOVRIK_MIGRATIONS_DIR)) {
        const auto name = entry.path().filename().string();
        if (entry.is_regular_file() && std::regex_match(name, script_name)) {
            scripts.push_back({name, read_file(entry.path())});
        }
    }
    std::sort(scripts.begin(), scripts.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    // The fixed-width prefix makes name order numeric order, and position i must hold number i+1:
    // with 0001, 0002, 0004 the third script expects 3, reads 4 and throws.
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        if (std::stoi(scripts[i].name.substr(0, 4)) != static_cast<int>(i) + 1) {
            throw std::runtime_error("migration numbers are not consecutive at " + scripts[i].name);
        }
    }
    if (scripts.size() != kCurrentVersion) {
        throw std::runtime_error("expected 24 migration scripts, found " +
                                 std::to_string(scripts.size()));
    }
    return scripts;
}

// The SQLite storage class picks the JSON type; blobs fall to the default and are read as text.
json column_value(const sqlite::Statement& stmt, int index) {
    switch (stmt.column_type(index)) {
        case SQLITE_NULL:
            return nullptr;
        case SQLITE_INTEGER:
            return stmt.column_int64(index);
        case SQLITE_FLOAT:
            return stmt.column_double(index);
        default:
            return std::string(stmt.column_text(index));
    }
}

}  // namespace

const std::vector<MigrationScript>& migration_scripts() {
    // A function-local static loads the scripts once per process; if loading throws, the next call
    // tries again.
    static const std::vector<MigrationScript> scripts = load_scripts();
    return scripts;
}

json read_json_file(const fs::path& path) {
    return json::parse(read_file(path));
}

MigratedDatabase::MigratedDatabase() {
    folder_ = fs::temp_directory_path() /
              ("dovrik-migrations-" + crypto::hex_encode(crypto::random_bytes(8)));
    fs::create_directories(folder_);
    path_ = folder_ / "account.db";
    conn_ = sqlite::Connection::open(
        path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    // The host's connection settings, in its order: a raw key, then the sanity read.
    conn_.exec("PRAGMA key = \"x'" + crypto::hex_encode(crypto::random_bytes(32)) + "'\";");
    conn_.exec("SELECT count(*) FROM sqlite_master;");
    // SQLite leaves foreign keys off on each connection unless they are enabled, and the
    // constraint tests rely on missing parents being rejected and on cascading deletes.
    conn_.exec("PRAGMA foreign_keys = ON;");
    conn_.exec("PRAGMA journal_mode = WAL;");
    conn_.exec("PRAGMA busy_timeout = 5000;");
}

MigratedDatabase::~MigratedDatabase() {
    conn_ = sqlite::Connection();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

int MigratedDatabase::version() {
    return static_cast<int>(value("PRAGMA user_version").get<std::int64_t>());
}

void MigratedDatabase::migrate_to(int target) {
    const int from = version();
    conn_.exec("BEGIN DEFERRED;");
    try {
        for (int n = from + 1; n <= target; ++n) {
            // Script n sits at index n-1; a target beyond the loaded scripts makes at() throw, and
            // the catch below rolls the upgrade back.
            const auto& script = migration_scripts().at(static_cast<std::size_t>(n - 1));
            try {
                conn_.exec(script.sql);
            } catch (const sqlite::Error& e) {
                // The failing script's file name goes in front of the message while the SQLite
                // error code is kept, so callers can still test the code.
                throw sqlite::Error(e.code(), script.name + ": " + e.what());
            }
        }
        conn_.exec("PRAGMA user_version = " + std::to_string(target) + ";");
        conn_.exec("COMMIT;");
    } catch (...) {
        // The version stamp is written inside the same transaction, so a rollback leaves
        // user_version at its old value too; the check avoids issuing ROLLBACK when the error has
        // already ended the transaction.
        if (conn_.in_transaction()) conn_.exec("ROLLBACK;");
        throw;
    }
}

sqlite::Statement MigratedDatabase::prepare_bound(std::string_view sql, const json& params) {
    auto stmt = conn_.prepare(sql);
    int index = 1;
    for (const auto& param : params) {
        if (param.is_null()) {
            stmt.bind_null(index);
        } else if (param.is_boolean()) {
            // Booleans are stored as 1 or 0; strings bind as text, and any other JSON type makes
            // get<std::string>() throw.
            stmt.bind_int64(index, param.get<bool>() ? 1 : 0);
        } else if (param.is_number_integer()) {
            stmt.bind_int64(index, param.get<std::int64_t>());
        } else if (param.is_number()) {
            stmt.bind_double(index, param.get<double>());
        } else {
            stmt.bind_text(index, param.get<std::string>());
        }
        ++index;
    }
    return stmt;
}

void MigratedDatabase::run(std::string_view sql, const json& params) {
    auto stmt = prepare_bound(sql, params);
    while (stmt.step() == sqlite::Statement::Step::Row) {
    }
}

json MigratedDatabase::rows(std::string_view sql, const json& params) {
    auto stmt = prepare_bound(sql, params);
    json result = json::array();
    while (stmt.step() == sqlite::Statement::Step::Row) {
        json row = json::array();
        for (int i = 0; i < stmt.column_count(); ++i) row.push_back(column_value(stmt, i));
        result.push_back(std::move(row));
    }
    return result;
}

json MigratedDatabase::value(std::string_view sql, const json& params) {
    const auto result = rows(sql, params);
    // Needs at least one row with one column and answers its first cell; later rows and columns
    // are ignored.
    if (result.empty() || result[0].empty()) {
        throw std::runtime_error("query returned no value: " + std::string(sql));
    }
    return result[0][0];
}

}  // namespace dovrik::migrations_test
