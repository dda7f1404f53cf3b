#include "db/encrypted_connection.hpp"

#include <system_error>

#include "db/db_error.hpp"
#include "db/private_files.hpp"
#include "dovrik/crypto.hpp"

namespace dovrik::db {
namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;

// Without the codec compiled in, PRAGMA key is silently ignored and the file would be written
// in the clear; refuse before the key goes anywhere.
void require_cipher(sqlite::Connection& connection) {
    sqlite::Statement statement = connection.prepare("PRAGMA cipher_version");
    if (!statement || statement.step() != sqlite::Statement::Step::Row) {
        throw DbError::sqlite("SQLCipher недоступен: PRAGMA cipher_version не вернула версию");
    }
}

void apply_key(sqlite::Connection& connection, const DbKey& key) {
    // The raw key as a blob literal: SQLCipher uses it as is, with no passphrase derivation.
    const WipedString pragma("PRAGMA key = \"x'" + crypto::hex_encode(key.bytes()) + "'\";");
    connection.exec(pragma.str());
}

bool key_opens_file(sqlite::Connection& connection) {
    try {
        sqlite::Statement statement = connection.prepare("SELECT count(*) FROM sqlite_master");
        statement.step();
        return true;
    } catch (const sqlite::Error&) {
        return false;
    }
}

}  // namespace

std::optional<sqlite::Connection> open_encrypted(const std::filesystem::path& path,
                                                 const DbKey& key) {
    if (path.has_parent_path()) create_private_directories(path.parent_path());
    const auto make_files_private = [&path] {
        make_private(path);
        for (const char* companion : {"-wal", "-shm"}) make_private(path.string() + companion);
    };
    try {
        sqlite::Connection connection = sqlite::Connection::open(path, kOpenFlags);
        // SQLite creates the file with the umask's mode; its companions copy the file's mode.
        make_files_private();
        require_cipher(connection);
        apply_key(connection, key);
        if (!key_opens_file(connection)) return std::nullopt;
        connection.exec("PRAGMA foreign_keys = ON");
        // Deleted content (an erased medical file above all) is overwritten on its pages, not
        // only unlinked, so no one holding the key can read it back from free space.
        connection.exec("PRAGMA secure_delete = ON");
        connection.exec("PRAGMA journal_mode = WAL");
        connection.exec("PRAGMA busy_timeout = 5000");
        make_files_private();
        return connection;
    } catch (const sqlite::Error& failure) {
        throw DbError::sqlite(failure.what());
    }
}

void checkpoint_wal(sqlite::Connection& connection) {
    try {
        sqlite::Statement statement = connection.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
        if (statement.step() == sqlite::Statement::Step::Row && statement.column_int64(0) != 0) {
            // Another connection kept the checkpoint from finishing: a copy now would miss
            // committed changes.
            throw DbError::sqlite("контрольная точка WAL не завершена: база занята");
        }
    } catch (const sqlite::Error& failure) {
        throw DbError::sqlite(failure.what());
    }
}

}  // namespace dovrik::db
