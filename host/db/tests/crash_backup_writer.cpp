// Child process of the backup crash test: opens the database named on the command line with the
// key read from standard input, grows it to the given number of MiB when it is smaller, then
// takes manual backups through db_backup without end, reporting the number of every answered
// backup on standard output (8 bytes each) right after its answer.
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <string>

#include "db/database_service.hpp"
#include "db/open_and_migrate.hpp"
#include "dovrik/crypto.hpp"

using namespace dovrik;
using json = nlohmann::json;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: crash_backup_writer DATABASE BACKUPS_DIR MIB < key-hex\n";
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
    db::db_execute(state, "CREATE TABLE IF NOT EXISTS filler (payload BLOB NOT NULL)",
                   json::array());
    const std::int64_t wanted = std::stoll(argv[3]) << 20;
    std::int64_t size = json::parse(db::db_query(
        state, "SELECT coalesce(sum(length(payload)), 0) AS n FROM filler", json::array()))[0]["n"];
    while (size < wanted) {
        json statements = json::array();
        for (int i = 0; i < 16; ++i) {
            statements.push_back(
                {{"sql", "INSERT INTO filler (payload) VALUES (randomblob(65536))"}});
            size += 65536;
        }
        db::db_batch(state, statements);
    }
    for (std::int64_t backup = 1;; ++backup) {
        db::db_backup(state, "crash");
        if (write(STDOUT_FILENO, &backup, sizeof backup) != sizeof backup) return 4;
    }
}
