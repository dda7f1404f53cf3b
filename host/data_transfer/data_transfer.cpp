/*
 * Implements the encrypted export, its import and the open CSV export over the shared DbState. The
 * encrypted export copies the open database under the lock into a temporary file with a fresh
 * random key, frames it with a manifest, seals it with a password-derived key, and writes the
 * target only after the lock is released. The import reads, unseals and checks the file, writes
 * the database to a temporary file and re-keys it to the account's key. Then, under the lock, it
 * closes the open database, backs it up, renames the new file into place and reopens it through
 * migration. The open export zips one CSV per table.
 */
#include "data_transfer/data_transfer.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>

#include "data_transfer/csv_table.hpp"
#include "data_transfer/export_file.hpp"
#include "data_transfer/replace_file.hpp"
#include "data_transfer/transfer_error.hpp"
#include "data_transfer/zip_writer.hpp"
#include "db/account_files.hpp"
#include "db/database_service.hpp"
#include "db/db_error.hpp"
#include "db/db_key.hpp"
#include "db/encrypted_connection.hpp"
#include "db/migrations.hpp"
#include "db/open_and_migrate.hpp"
#include "db/private_files.hpp"
#include "dovrik/crypto.hpp"
#include "platform/app_paths.hpp"

namespace dovrik::transfer {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Written first into the open export's archive as README.txt.
constexpr std::string_view kReadme =
    "Экспорт Dovrik в открытом виде.\r\n"
    "Файл НЕ зашифрован: храните его так же бережно, как дневник и выписки.\r\n"
    "Каждая таблица — отдельный CSV (UTF-8, разделитель — запятая).\r\n"
    "Суммы денег — в минимальных единицах валюты (копейки, центы).\r\n"
    "Для переноса на другой компьютер используйте зашифрованный экспорт (.dovrik).\r\n";

void sodium_wipe(std::vector<std::uint8_t>& bytes) {
    sodium_memzero(bytes.data(), bytes.size());
}

// Reports the current errno, so callers that make other system calls first must restore errno
// before calling this.
[[noreturn]] void fail_errno() {
    throw TransferError::filesystem(std::strerror(errno));
}

// Finds the size by seeking to the end. An empty file gives an empty vector without any read.
std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail_errno();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) fail_errno();
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) fail_errno();
    return bytes;
}

// Fills the import's temporary file with `bytes` and flushes it to the disk. The file is the
// user's alone: it holds all their data.
void write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
    // Mode 0600 applies only when the file is created; O_TRUNC empties a file that already exists.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) fail_errno();
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may store fewer bytes than asked, so the loop continues from `done`; a call
        // interrupted by a signal is retried.
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            // errno is saved across close, which may change it, so the reported error is the
            // write's.
            const int saved = errno;
            ::close(fd);
            errno = saved;
            fail_errno();
        }
        done += static_cast<std::size_t>(written);
    }
    const int synced = ::fsync(fd);
    const int saved = errno;
    // When fsync failed, its errno is reported even if close also fails.
    if (::close(fd) != 0 || synced != 0) {
        errno = synced != 0 ? saved : errno;
        fail_errno();
    }
}

// The x'…' form makes SQLCipher take the hex as the raw key rather than as a passphrase to derive
// a key from.
std::string key_literal(std::span<const std::uint8_t> key) {
    return "x'" + crypto::hex_encode(key) + "'";
}

std::string key_pragma(const char* pragma, const std::string& hex) {
    return std::string("PRAGMA ") + pragma + " = \"x'" + hex + "'\";";
}

// Reads the schema's user_version, which the import compares with db::kSchemaVersion; one step
// yields the single row.
int user_version(sqlite::Connection& connection, const char* schema = "main") {
    sqlite::Statement statement =
        connection.prepare(std::string("PRAGMA ") + schema + ".user_version");
    statement.step();
    return static_cast<int>(statement.column_int64(0));
}

// Copies the open database into `target` under `key` with SQLCipher's own export, keeping the
// schema version. The target is detached again whatever happens.
void export_database(sqlite::Connection& connection, const fs::path& target, const db::DbKey& key,
                     int version) {
    try {
        // The path and key are bound as parameters rather than spliced into the SQL, and the key
        // literal is held in a WipedString.
        sqlite::Statement attach = connection.prepare("ATTACH DATABASE ?1 AS dovrik_export KEY ?2");
        attach.bind_text(1, target.string());
        const db::WipedString literal(key_literal(key.bytes()));
        attach.bind_text(2, literal.str());
        attach.step();
    } catch (const sqlite::Error& failure) {
        throw TransferError::sqlite(failure.what());
    }
    try {
        // The copy is read back whole and deleted: it needs neither a journal nor flushes.
        connection.exec("PRAGMA dovrik_export.journal_mode = OFF");
        connection.exec("PRAGMA dovrik_export.synchronous = OFF");
        connection.prepare("SELECT sqlcipher_export('dovrik_export')").step();
        // The version is set on the copy explicitly so that an import can check it against
        // db::kSchemaVersion.
        connection.exec("PRAGMA dovrik_export.user_version = " + std::to_string(version));
        connection.exec("DETACH DATABASE dovrik_export");
    } catch (const sqlite::Error& failure) {
        try {
            // Any error from this DETACH is swallowed so that the first failure is the one
            // reported.
            connection.exec("DETACH DATABASE dovrik_export");
        } catch (...) {
        }
        throw TransferError::sqlite(failure.what());
    }
}

db::OpenDatabase& open_slot(DbState::Locked& locked) {
    // Commands that need the account's database fail with not_open while the slot is empty.
    if (!locked.slot) throw db::DbError::not_open();
    return *locked.slot;
}

// The outcome's name as the interface has always been shown it.
std::string outcome_text(const db::MigrationFailed& failed) {
    // Quotes and backslashes are escaped: the message a"b gives MigrationFailed { message: "a\"b"
    // }.
    std::string text = "MigrationFailed { message: \"";
    for (char c : failed.message) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    return text + "\" }";
}

// Readies the import's database in the temporary file: opened with the file's own key, checked,
// and re-keyed to the account's key. Nothing outside the temporary file changes.
void prepare_imported(const fs::path& temporary, const std::string& file_key_hex,
                      const db::DbKey& account_key) {
    sqlite::Connection connection;
    try {
        connection =
            sqlite::Connection::open(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        const db::WipedString pragma(key_pragma("key", file_key_hex));
        connection.exec(pragma.str());
        // SQLCipher checks a key only when a page is read, so this count is what rejects a wrong
        // key or a file that is no database; both become not_export.
        connection.prepare("SELECT count(*) FROM sqlite_master").step();
    } catch (const sqlite::Error&) {
        throw TransferError::not_export();
    }
    int version = 0;
    try {
        version = user_version(connection);
    } catch (const sqlite::Error&) {
        throw TransferError::not_export();
    }
    // A newer schema is refused before anything is re-keyed; an older one is migrated later by
    // open_and_migrate.
    if (version > db::kSchemaVersion) throw TransferError::newer_version();
    try {
        // With the DELETE journal, the committed rekey lives in the main file itself, with no
        // companion file that the rename would leave behind.
        connection.exec("PRAGMA journal_mode = DELETE");
        const db::WipedString pragma(key_pragma("rekey", crypto::hex_encode(account_key.bytes())));
        connection.exec(pragma.str());
    } catch (const sqlite::Error& failure) {
        throw TransferError::sqlite(failure.what());
    }
    // Assigning an empty Connection closes the file before it is reopened with the account's key.
    connection = sqlite::Connection();

    try {
        // Reopening with the account's key confirms the rekey took effect; false means that key
        // does not open the file.
        if (!db::open_encrypted(temporary, account_key)) {
            throw TransferError::database(db::DbError::wrong_key().message());
        }
    } catch (const db::DbError& failure) {
        throw TransferError::database(failure.message());
    }
}

void remove_if_present(const fs::path& path) {
    std::error_code error;
    fs::remove(path, error);
    if (error) throw TransferError::filesystem(error.message());
}

void flush_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail_errno();
    // Flushes an existing file's contents through a read-only descriptor, keeping fsync's errno
    // across close.
    const int synced = ::fsync(fd);
    const int saved = errno;
    ::close(fd);
    if (synced != 0) {
        errno = saved;
        fail_errno();
    }
}

// Puts the prepared file in place of the account's database in one rename.
void install(TemporaryDatabase& temporary, const fs::path& database_path) {
    // A WAL left by the old file must never be applied to the new one.
    remove_if_present(database_path.string() + "-wal");
    remove_if_present(database_path.string() + "-shm");
    // The prepared file is flushed before the rename, so the file that takes the database's name
    // is complete on the disk.
    flush_file(temporary.path());
    // The temporary's lock is released before the file takes the database's name.
    temporary.release_lock();
    std::error_code error;
    fs::rename(temporary.path(), database_path, error);
    if (error) throw TransferError::filesystem(error.message());
    try {
        // Flushing the parent directory makes the rename itself durable.
        db::sync_directory(database_path.parent_path());
    } catch (const db::DbError& failure) {
        throw TransferError::filesystem(failure.message());
    }
    // Companion files of the temporary are removed only after the rename has succeeded.
    temporary.remove_companions();
}

}  // namespace

std::string rfc3339_utc(db::Clock::time_point time) {
    using namespace std::chrono;
    const auto nanos = duration_cast<nanoseconds>(time.time_since_epoch()).count();
    // Floor division keeps the fraction non-negative: -1 ns gives seconds = -1 and fraction
    // 999999999.
    const std::int64_t seconds =
        nanos >= 0 ? nanos / 1'000'000'000 : -((-nanos + 999'999'999) / 1'000'000'000);
    const std::int64_t fraction = nanos - seconds * 1'000'000'000;
    // floor<days> gives the day's midnight, and the remainder is the time of day; for example,
    // 90061 s becomes 1970-01-02T01:01:01.
    const auto day = floor<days>(sys_seconds{std::chrono::seconds{seconds}});
    const year_month_day date{day};
    const hh_mm_ss clock{sys_seconds{std::chrono::seconds{seconds}} - day};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    std::string out = text;
    if (fraction != 0) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%09lld", static_cast<long long>(fraction));
        std::string_view shown(digits, 9);
        // Trailing zero groups are cut three digits at a time: 500000000 ns shows as .500,
        // 123456000 as .123456, and 123456789 in full.
        if (shown.substr(6) == "000") shown = shown.substr(0, 6);
        if (shown.size() == 6 && shown.substr(3) == "000") shown = shown.substr(0, 3);
        out += '.';
        out += shown;
    }
    return out + "+00:00";
}

void export_encrypted(DbState& state, const fs::path& app_dir, const std::string& google_sub,
                      const fs::path& path, const std::string& password,
                      const ExportOptions& options) {
    std::vector<std::uint8_t> file;
    {
        auto locked = state.lock();
        db::OpenDatabase& database = open_slot(locked);
        db::checkpoint_wal(database.connection);
        // The password is checked after the lock is held and the WAL checkpointed, but before any
        // file is made.
        if (count_code_points(password) < kMinPasswordLength) {
            throw TransferError::password_too_short();
        }
        const db::AccountFiles files = db::account_files(app_dir, google_sub);
        try {
            db::create_private_directories(files.data_dir);
        } catch (const db::DbError& failure) {
            throw TransferError::filesystem(failure.message());
        }
        // The temporary lives in the account's data folder, which is created private if it is
        // missing.
        const TemporaryDatabase temporary(files.data_dir, "export");
        // A fresh random key for each export, so the account's key is never written into the file.
        const db::DbKey export_key = db::DbKey::random();
        int version = 0;
        try {
            version = user_version(database.connection);
        } catch (const sqlite::Error& failure) {
            throw TransferError::sqlite(failure.what());
        }
        export_database(database.connection, temporary.path(), export_key, version);
        // The copy is read back whole into memory and placed in the payload after the manifest.
        std::vector<std::uint8_t> database_bytes = read_file(temporary.path());

        Meta meta;
        meta.account = files.account_hash;
        meta.app_version = kVersion;
        meta.schema_version = static_cast<std::uint64_t>(version);
        meta.created_at = rfc3339_utc(options.now);
        meta.db_key = crypto::hex_encode(export_key.bytes());
        std::vector<std::uint8_t> payload = build_payload(meta, database_bytes);
        // The hex key is moved out of meta into a WipedString once it is inside the payload.
        const db::WipedString wiped_key(std::move(meta.db_key));

        // Each export gets a new salt and nonce, so the same password yields a different file key
        // every time.
        const Header header = new_header();
        const FileKey file_key = derive_file_key(password, header.costs, header.salt);
        file = seal(header, file_key, payload);
        sodium_wipe(payload);
    }
    // The target is written after the lock is released, so the database is available again during
    // the disk write.
    replace_file(path, file);
}

json import_export(DbState& state, SecretStore& store, const fs::path& app_dir,
                   const std::string& google_sub, const fs::path& path, const std::string& password,
                   bool allow_other_account) {
    // Every check on the file runs before the lock is taken. A wrong password, a damaged file or a
    // newer format fails with the open database untouched.
    const std::vector<std::uint8_t> file = read_file(path);
    const Header header = read_header(file);
    const FileKey file_key = derive_file_key(password, header.costs, header.salt);
    std::vector<std::uint8_t> plain = unseal(file, header, file_key);
    const Payload payload = read_payload(plain, db::kSchemaVersion);

    const db::AccountFiles files = db::account_files(app_dir, google_sub);
    // Another account's export is applied only when the caller allows it; otherwise the answer
    // carries its creation time.
    if (payload.meta.account != files.account_hash && !allow_other_account) {
        sodium_wipe(plain);
        return json{{"status", "other_account"}, {"created_at", payload.meta.created_at}};
    }

    std::optional<db::DbKey> account_key = db::load_db_key(store, files.account_hash);
    // An account with no key in the store yet gets a new one, created there.
    if (!account_key) account_key = db::create_db_key(store, files.account_hash);

    const fs::path database_dir = files.database_path.parent_path();
    try {
        db::create_private_directories(database_dir);
    } catch (const db::DbError& failure) {
        throw TransferError::filesystem(failure.message());
    }
    TemporaryDatabase temporary(database_dir, "import");
    // payload.database points into `plain`, so it is written out before `plain` is wiped. The
    // manifest's key is a separate string and survives the wipe.
    write_file(temporary.path(), payload.database);
    const std::string file_db_key = payload.meta.db_key;
    sodium_wipe(plain);
    prepare_imported(temporary.path(), file_db_key, *account_key);

    auto locked = state.lock();
    // The open database is checkpointed and closed before its file is replaced; from here the slot
    // stays empty until the reopen below succeeds.
    if (locked.slot) {
        db::checkpoint_wal(locked.slot->connection);
        locked.slot.reset();
    }
    std::error_code error;
    // A backup is made only when the account already has a database file; an error from exists
    // counts as no file.
    if (fs::exists(files.database_path, error)) {
        db::write_backup(files.database_path, files.backups_dir, "preimport", db::kManualRetention,
                         db::kManualPrefix);
    }
    install(temporary, files.database_path);

    // The installed file is opened with the account's key and migrated to the current schema.
    // WrongKey or a failed migration throws with the slot still empty.
    db::OpenOutcome outcome =
        db::open_and_migrate(files.database_path, files.backups_dir, *account_key);
    if (std::holds_alternative<db::WrongKey>(outcome))
        throw TransferError::opened_badly("WrongKey");
    if (auto* failed = std::get_if<db::MigrationFailed>(&outcome)) {
        throw TransferError::opened_badly(outcome_text(*failed));
    }
    locked.slot = std::move(std::get<db::OpenDatabase>(outcome));
    return json{{"status", "ok"}};
}

void remove_leftover_temporaries(const fs::path& app_dir) noexcept {
    try {
        // The data folder is the same for every account.
        remove_stale_temporaries(db::account_files(app_dir, "").data_dir);
    } catch (...) {
        // Left for the next start.
    }
}

void export_open(DbState& state, const fs::path& path) {
    std::vector<std::uint8_t> archive;
    {
        auto locked = state.lock();
        // The archive is built whole in memory under the lock and written to the target after the
        // lock is released.
        sqlite::Connection& connection = open_slot(locked).connection;
        try {
            ZipWriter zip;
            zip.add("README.txt", kReadme);
            std::vector<std::string> tables;
            // Tables are taken in name order, leaving out SQLite's own sqlite_ tables, and each
            // becomes <name>.csv.
            sqlite::Statement names = connection.prepare(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                "'sqlite_%' ORDER BY name");
            while (names.step() == sqlite::Statement::Step::Row) {
                tables.emplace_back(names.column_text(0));
            }
            for (const std::string& table : tables) {
                zip.add(table + ".csv", table_csv(connection, table));
            }
            archive = zip.finish();
        } catch (const sqlite::Error& failure) {
            throw TransferError::sqlite(failure.what());
        } catch (const ZipError& failure) {
            throw TransferError::archive(failure.what());
        }
    }
    replace_file(path, archive);
}

}  // namespace dovrik::transfer
