// Child process of the crash test: opens the database named on the command line with the key
// read from standard input, then commits an endless stream of db_batch calls, reporting the
// number of every answered batch on standard output (8 bytes each) right after its answer.
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <string>

#include "db/database_service.hpp"
#include "db/open_and_migrate.hpp"
#include "dovrik/crypto.hpp"

using namespace dovrik;
using json = nlohmann::json;

constexpr int kRowsPerBatch = 25;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: crash_writer DATABASE BACKUPS_DIR < key-hex\n";
        return 2;
    }
    std::string key_hex;
    std::getline(std::cin, key_hex);
    const auto bytes = crypto::hex_decode(key_hex);
    if (!bytes || bytes->size() != db::DbKey::kSize) return 2;
    const db::DbKey key(std::span<const std::uint8_t, db::DbKey::kSize>(bytes->data(), 32));

    DbState state;
    auto outcome = db::open_and_migrate(argv[1], argv[2], key);
    if (!std::holds_alternative<db::OpenDatabase>(outcome)) return 3;
    state.swap_in(std::move(std::get<db::OpenDatabase>(outcome)));
    db::db_execute(state,
                   "CREATE TABLE IF NOT EXISTS crash_log (batch INTEGER NOT NULL, item INTEGER "
                   "NOT NULL, payload TEXT NOT NULL, PRIMARY KEY (batch, item))",
                   json::array());
    const json last = json::parse(
        db::db_query(state, "SELECT coalesce(max(batch), 0) AS n FROM crash_log", json::array()));
    for (std::int64_t batch = last[0]["n"].get<std::int64_t>() + 1;; ++batch) {
        json statements = json::array();
        for (int item = 0; item < kRowsPerBatch; ++item) {
            statements.push_back(
                {{"sql", "INSERT INTO crash_log (batch, item, payload) VALUES (?, ?, ?)"},
                 {"params", {batch, item, std::string(200 + item * 10, 'x')}}});
        }
        db::db_batch(state, statements);
        if (write(STDOUT_FILENO, &batch, sizeof batch) != sizeof batch) return 4;
    }
}
