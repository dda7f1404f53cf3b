// Shared pieces of the export and import tests: an account on a throw-away folder and an
// in-memory credential store, a readable dump of every table, and files crafted with cheap
// key-derivation costs (an import accepts any costs within its bounds).
#pragma once

#include <string>
#include <vector>

#include "data_transfer/csv_table.hpp"
#include "data_transfer/export_file.hpp"
#include "db/account_files.hpp"
#include "db/database_service.hpp"
#include "test_support.hpp"

namespace dovrik::transfer::testing {

using db::testing::MemoryStore;
using db::testing::TempDir;

inline constexpr KdfCosts kCheapCosts{8, 1, 1};
inline constexpr const char* kPassword = "correct horse";

struct Account {
    explicit Account(std::string sub_) : sub(std::move(sub_)) {}
    TempDir dir;
    MemoryStore store;
    DbState state;
    std::string sub;
    db::AccountFiles files() const { return db::account_files(dir.path(), sub); }
    nlohmann::json open() { return db::db_open(state, store, dir.path(), sub); }
    void execute(const std::string& sql, const nlohmann::json& params = nlohmann::json::array()) {
        db::db_execute(state, sql, params);
    }
};

// Every table of the open database, in name order, as the open export writes it.
inline std::string dump(DbState& state) {
    auto locked = state.lock();
    sqlite::Connection& connection = locked.slot->connection;
    std::vector<std::string> tables;
    sqlite::Statement names = connection.prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "ORDER BY name");
    while (names.step() == sqlite::Statement::Step::Row) tables.emplace_back(names.column_text(0));
    std::string out;
    for (const std::string& table : tables)
        out += "## " + table + "\n" + table_csv(connection, table);
    return out;
}

inline std::vector<std::uint8_t> bytes_of(const std::filesystem::path& path) {
    const std::string text = db::testing::read_file(path);
    return {text.begin(), text.end()};
}

inline void write_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> open_file(std::span<const std::uint8_t> file,
                                           const std::string& password = kPassword) {
    const Header header = read_header(file);
    return unseal(file, header, derive_file_key(password, header.costs, header.salt));
}

// The same payload sealed again under cheap costs, so that a test can run many imports.
inline std::vector<std::uint8_t> sealed_cheaply(std::span<const std::uint8_t> payload,
                                                const std::string& password = kPassword) {
    Header header = new_header();
    header.costs = kCheapCosts;
    return seal(header, derive_file_key(password, header.costs, header.salt), payload);
}

}  // namespace dovrik::transfer::testing
