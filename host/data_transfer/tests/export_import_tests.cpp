// The encrypted export and its import on real SQLCipher files: the round trip, every refusal
// with its message and the database left as it was, the account check and the pre-import
// backup.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "data_transfer/data_transfer.hpp"
#include "data_transfer/transfer_error.hpp"
#include "db/migrations.hpp"
#include "db/open_and_migrate.hpp"
#include "platform/app_paths.hpp"
#include "transfer_support.hpp"

namespace dovrik::transfer {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace testing;

// User-facing messages, compared exactly; every refusal test checks both the message and that the
// target's data is unchanged.
const std::string kNotExport = "это не файл экспорта Dovrik";
const std::string kBadPassword = "неверный пароль или файл повреждён";
const std::string kNewer = "файл создан более новой версией приложения — обновите приложение";

// Any exception other than CommandError propagates and fails the test; "(no error)" makes a
// missing refusal show up as a mismatch.
std::string message_of(const std::function<void()>& work) {
    try {
        work();
    } catch (const CommandError& failure) {
        return failure.message();
    }
    return "(no error)";
}

// Each test gets a source account whose probe table holds awkward values (a newline and quotes,
// non-ASCII text, 1e21, an empty and a non-empty blob, NULL), exported once to out.dovrik with
// kPassword.
class Transfer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(source.open()["status"], "ok");
        source.execute(
            "CREATE TABLE transfer_probe (id INTEGER PRIMARY KEY, label TEXT, amount REAL, "
            "data BLOB, note TEXT)");
        source.execute(
            "INSERT INTO transfer_probe (label, amount, data, note) VALUES "
            "('line\nbreak, \"quoted\"', 100.0, x'00ff', NULL), ('Запись', 1e21, "
            "x'', 'second')");
        export_path = source.dir.path() / "out.dovrik";
        export_encrypted(source.state, source.dir.path(), source.sub, export_path, kPassword);
    }

    // The answer is dumped as compact JSON, so tests compare whole answers such as
    // {"status":"ok"}.
    std::string import_into(Account& target, const fs::path& file, bool allow = false,
                            const std::string& password = kPassword) {
        return import_export(target.state, target.store, target.dir.path(), target.sub, file,
                             password, allow)
            .dump();
    }

    Account source{"transfer-source"};
    fs::path export_path;
};

TEST_F(Transfer, RoundTripBringsBackEveryTableOnAnotherComputer) {
    const std::string before = dump(source.state);
    const std::vector<std::uint8_t> file = bytes_of(export_path);
    ASSERT_TRUE(std::equal(kMagic.begin(), kMagic.end(), file.begin()));
    const Header header = read_header(file);
    // The costs read back are those of kWrittenCosts.
    EXPECT_EQ(header.costs.memory_kib, 65536u);
    EXPECT_EQ(header.costs.passes, 3u);
    EXPECT_EQ(header.costs.lanes, 1u);

    const std::vector<std::uint8_t> plain = open_file(file);
    const Payload payload = read_payload(plain, db::kSchemaVersion);
    EXPECT_EQ(payload.meta.account, source.files().account_hash);
    EXPECT_EQ(payload.meta.app_version, kVersion);
    EXPECT_EQ(payload.meta.schema_version, static_cast<std::uint64_t>(db::kSchemaVersion));
    EXPECT_TRUE(db::testing::fits(payload.meta.created_at, "####-##-##T##:##:##*+00:00"));
    // The file carries a key of its own, never the account's.
    const std::string account_key =
        source.store.entries.at("db-key-" + source.files().account_hash);
    // The manifest key must differ from the account key held in the store.
    EXPECT_NE(payload.meta.db_key, account_key);
    // The manifest's JSON starts right after the four-byte length and opens with "format", the
    // first field in Meta's written order.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data()) + 4, 9), "{\"format\"");
    // The export's temporary database must be gone once it finishes.
    EXPECT_TRUE(db::testing::names_fitting(source.files().data_dir, ".export-*").empty());

    // A computer with no key for the account: the import makes one, and db_open then works.
    Account target{source.sub};
    EXPECT_EQ(import_into(target, export_path), R"({"status":"ok"})");
    EXPECT_EQ(dump(target.state), before);
    EXPECT_TRUE(target.store.entries.count("db-key-" + target.files().account_hash));
    target.state.clear();
    EXPECT_EQ(target.open()["status"], "ok");
    EXPECT_EQ(dump(target.state), before);
    // The import's temporary database must be gone too.
    EXPECT_TRUE(db::testing::names_fitting(target.files().data_dir, ".import-*").empty());
}

// Standard Base64, as the interface stores a medical file's bytes.
std::string base64_of(const std::vector<unsigned char>& bytes) {
    // Four characters per started group of three bytes: 7340032 bytes give 2446678 groups, so
    // 9786712 characters, and the result is trimmed to the count EVP_EncodeBlock returns.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

TEST(TransferMedical, AFilesBytesAndTheMedicalRowsSurviveExportAndImport) {
    Account source{"transfer-medical"};
    ASSERT_EQ(source.open()["status"], "ok");
    // Seven mebibytes of every byte value, the largest file the interface attaches.
    std::vector<unsigned char> bytes(7 * 1024 * 1024);
    std::uint32_t seed = 7;
    for (unsigned char& byte : bytes) {
        // A linear congruential generator seeded with 7; the top eight bits of each state become a
        // byte, so the content is the same on every run.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
    }
    const std::string data = base64_of(bytes);
    source.execute(
        "INSERT INTO health_files (id, owner, date, name, mime, size, data, ai, created_at, "
        "updated_at) VALUES ('f1', 'lab', '2026-03-10', 'анализ.pdf', 'application/pdf', ?, ?, "
        "'{\"applied\":true}', 't', 't')",
        json::array({bytes.size(), data}));
    source.execute(
        "INSERT INTO health_meds (id, name, times, start_date, created_at, updated_at) VALUES "
        "('m1', 'Железо', '[\"08:00\"]', '2026-03-01', 't', 't')");
    source.execute(
        "INSERT INTO health_med_log (med_id, date, time, taken_at) VALUES ('m1', '2026-03-10', "
        "'08:00', '2026-03-10T05:00:00.000Z')");
    source.execute(
        "INSERT INTO health_labs (id, date, panel, indicator, value, ref_low, created_at, "
        "updated_at) VALUES ('l1', '2026-03-10', 'ОАК', 'Гемоглобин', '5,2', 3.5, 't', 't')");
    const fs::path file = source.dir.path() / "medical.dovrik";
    export_encrypted(source.state, source.dir.path(), source.sub, file, kPassword);

    Account target{source.sub};
    EXPECT_EQ(import_export(target.state, target.store, target.dir.path(), target.sub, file,
                            kPassword, false)
                  .dump(),
              R"({"status":"ok"})");
    const json files = json::parse(
        db::db_query(target.state, "SELECT name, size, data, ai FROM health_files", json::array()));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]["name"], "анализ.pdf");
    EXPECT_EQ(files[0]["size"], bytes.size());
    // EXPECT_TRUE keeps a failure from printing two strings of nearly ten million characters each.
    EXPECT_TRUE(files[0]["data"] == data) << "the file's bytes changed";
    EXPECT_EQ(files[0]["ai"], R"({"applied":true})");
    const json rest = json::parse(db::db_query(
        target.state,
        "SELECT (SELECT times FROM health_meds) AS times, (SELECT taken_at FROM health_med_log) "
        "AS taken_at, (SELECT ref_low FROM health_labs) AS ref_low",
        json::array()));
    // times and taken_at come back as the same text, and ref_low as the real 3.5.
    EXPECT_EQ(rest, json::parse(R"([{"times":"[\"08:00\"]","taken_at":"2026-03-10T05:00:00.000Z",)"
                                R"("ref_low":3.5}])"));
}

TEST_F(Transfer, ImportReplacesTheDataAfterAPreImportBackup) {
    Account target{source.sub};
    ASSERT_EQ(target.open()["status"], "ok");
    target.execute("CREATE TABLE only_here (x)");
    // The target already has a key of its own; the import must keep it.
    const std::string key_before = target.store.entries.at("db-key-" + target.files().account_hash);

    EXPECT_EQ(import_into(target, export_path), R"({"status":"ok"})");
    // The target's extra table is gone: the import replaces the data rather than merging it.
    EXPECT_EQ(dump(target.state), dump(source.state));
    // The computer's key stays; the imported file was re-keyed to it.
    EXPECT_EQ(target.store.entries.at("db-key-" + target.files().account_hash), key_before);
    // Exactly one pre-import backup is expected.
    EXPECT_EQ(
        db::testing::names_fitting(target.files().backups_dir, "manual-dovrik_*_*_preimport.db")
            .size(),
        1u);
}

TEST_F(Transfer, PasswordRules) {
    // Seven characters fall below the eight-character minimum.
    EXPECT_EQ(message_of([&] {
                  export_encrypted(source.state, source.dir.path(), source.sub,
                                   source.dir.path() / "x.dovrik", "1234567");
              }),
              "пароль должен быть не короче 8 символов");
    // Eight Cyrillic letters are sixteen bytes and eight characters.
    const fs::path cyrillic = source.dir.path() / "cyrillic.dovrik";
    // The length rule counts code points, so eight Cyrillic letters and digits pass.
    export_encrypted(source.state, source.dir.path(), source.sub, cyrillic, "пароль12");
    EXPECT_NO_THROW(open_file(bytes_of(cyrillic), "пароль12"));

    Account target{source.sub};
    ASSERT_EQ(target.open()["status"], "ok");
    const std::string before = dump(target.state);
    // A wrong password gives the bad-password message and leaves the target's dump unchanged.
    EXPECT_EQ(message_of([&] { import_into(target, export_path, false, "wrong password"); }),
              kBadPassword);
    EXPECT_EQ(dump(target.state), before);
}

TEST_F(Transfer, DamagedFilesAreRefusedAndChangeNothing) {
    Account target{source.sub};
    ASSERT_EQ(target.open()["status"], "ok");
    const std::string before = dump(target.state);
    const std::string file_before = db::testing::read_file(target.files().database_path);
    const std::vector<std::uint8_t> good = bytes_of(export_path);
    const fs::path damaged = target.dir.path() / "damaged.dovrik";

    struct Case {
        std::string name;
        std::function<void(std::vector<std::uint8_t>&)> change;
        std::string message;
    };
    // Writes v little-endian at `at`, like the header's u32 costs: memory at 8, passes at 12,
    // lanes at 16.
    const auto set_u32 = [](std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // Byte 7 is the last magic byte; sixty bytes is a header alone, one short of the minimum;
    // 1048577 KiB, 21 passes and 17 lanes exceed kMaxCosts; zero lanes is refused by the header
    // read, while zero passes reaches the key derivation; 65535 KiB is within bounds but changes
    // the key and the associated data; byte 20 is in the salt (20–35), byte 59 the nonce's last;
    // 70 bytes leave ten after the header, fewer than the tag.
    const std::vector<Case> cases = {
        {"magic", [](auto& f) { f[7] = 0x02; }, kNotExport},
        {"sixty bytes", [](auto& f) { f.resize(60); }, kNotExport},
        {"empty", [](auto& f) { f.clear(); }, kNotExport},
        {"over 1 GiB", [&](auto& f) { set_u32(f, 8, 1048577); }, kNotExport},
        {"21 passes", [&](auto& f) { set_u32(f, 12, 21); }, kNotExport},
        {"17 lanes", [&](auto& f) { set_u32(f, 16, 17); }, kNotExport},
        {"no lanes", [&](auto& f) { set_u32(f, 16, 0); }, kNotExport},
        {"no passes", [&](auto& f) { set_u32(f, 12, 0); }, "ошибка шифрования"},
        {"cheaper memory", [&](auto& f) { set_u32(f, 8, 65535); }, kBadPassword},
        {"salt", [](auto& f) { f[20] ^= 1; }, kBadPassword},
        {"nonce", [](auto& f) { f[59] ^= 0x80; }, kBadPassword},
        {"ciphertext", [](auto& f) { f[200] ^= 1; }, kBadPassword},
        {"tag", [](auto& f) { f.back() ^= 1; }, kBadPassword},
        {"shorter than the tag", [](auto& f) { f.resize(70); }, kBadPassword},
    };
    // Every case starts from a fresh copy of the good file.
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = good;
        c.change(file);
        write_bytes(damaged, file);
        EXPECT_EQ(message_of([&] { import_into(target, damaged); }), c.message) << c.name;
    }
    // A missing file gives only the file-system prefix plus the system's text; rfind at 0 tests
    // the prefix.
    EXPECT_EQ(message_of([&] {
                  import_into(target, target.dir.path() / "missing.dovrik");
              }).rfind("ошибка файловой системы: ", 0),
              0u);
    // After every refusal the database's bytes are unchanged and no backup was made, so each
    // refusal comes before the backup.
    EXPECT_EQ(dump(target.state), before);
    EXPECT_EQ(db::testing::read_file(target.files().database_path), file_before);
    EXPECT_TRUE(db::testing::names_fitting(target.files().backups_dir, "manual-*").empty());
}

// About 376 bytes (60 header, 300 payload, 16 tag), each flipped once, with a fresh key derivation
// per flip.
TEST(TransferFile, EveryFlippedByteIsRefused) {
    // A small sealed payload, so that every byte can be flipped in turn.
    Header header = new_header();
    // Cheap costs keep one derivation per flipped byte quick.
    header.costs = kCheapCosts;
    const FileKey key = derive_file_key(kPassword, header.costs, header.salt);
    const std::vector<std::uint8_t> payload(300, 0x5a);
    const std::vector<std::uint8_t> good = seal(header, key, payload);
    ASSERT_EQ(unseal(good, read_header(good), key), payload);
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::vector<std::uint8_t> file = good;
        file[i] ^= 0x01;
        std::string message;
        try {
            const Header read = read_header(file);
            unseal(file, read, derive_file_key(kPassword, read.costs, read.salt));
        } catch (const CommandError& failure) {
            message = failure.message();
        }
        // The magic, and costs pushed past the bounds, make it no export; one pass less is none
        // at all, which the key derivation refuses; every other byte fails the tag.
        const bool beyond_bounds = i < 8 || i == 11 || (i >= 13 && i < 20);
        const std::string expected = beyond_bounds ? kNotExport
                                     : i == 12     ? "ошибка шифрования"
                                                   : kBadPassword;
        EXPECT_EQ(message, expected) << "byte " << i;
    }
}

TEST_F(Transfer, ManifestChecks) {
    const std::vector<std::uint8_t> plain = open_file(bytes_of(export_path));
    Payload good = read_payload(plain, db::kSchemaVersion);
    const std::vector<std::uint8_t> database(good.database.begin(), good.database.end());
    Account target{source.sub};
    ASSERT_EQ(target.open()["status"], "ok");
    const fs::path crafted = target.dir.path() / "crafted.dovrik";
    const auto import_meta = [&](const Meta& meta, std::span<const std::uint8_t> db_bytes) {
        write_bytes(crafted, sealed_cheaply(build_payload(meta, db_bytes)));
        return message_of([&] { import_into(target, crafted); });
    };
    Meta newer = good.meta;
    // A schema newer than the app knows, and below a format other than 1, both give the
    // newer-version message.
    newer.schema_version = 25;
    EXPECT_EQ(import_meta(newer, database), kNewer);
    Meta next_format = good.meta;
    next_format.format = 2;
    EXPECT_EQ(import_meta(next_format, database), kNewer);
    Meta injected = good.meta;
    injected.db_key = std::string(63, 'a') + "'";
    EXPECT_EQ(import_meta(injected, database), kNotExport);
    Meta wrong_key = good.meta;
    // Well-formed hex that is not the database's key is refused with the same message.
    wrong_key.db_key = std::string(64, 'a');
    EXPECT_EQ(import_meta(wrong_key, database), kNotExport);

    // Each manifest is shorter than 256 bytes, so only the low byte of its length is set; the last
    // has a string schema_version and a two-digit key.
    for (
        const std::string manifest :
        {"", "[]", "{\"format\":1}", "not json",
         R"({"format":1,"account":"a","app_version":"v","schema_version":"24","created_at":"t","db_key":"00"})"}) {
        std::vector<std::uint8_t> payload(4 + manifest.size());
        payload[0] = static_cast<std::uint8_t>(manifest.size());
        std::copy(manifest.begin(), manifest.end(), payload.begin() + 4);
        write_bytes(crafted, sealed_cheaply(payload));
        EXPECT_EQ(message_of([&] { import_into(target, crafted); }), kNotExport) << manifest;
    }
    // The length claims 255 bytes where only two follow.
    const std::vector<std::uint8_t> lying_length{0xff, 0, 0, 0, '{', '}'};
    write_bytes(crafted, sealed_cheaply(lying_length));
    EXPECT_EQ(message_of([&] { import_into(target, crafted); }), kNotExport);
    // No crafted file got as far as a backup.
    EXPECT_TRUE(db::testing::names_fitting(target.files().backups_dir, "manual-*").empty());
}

TEST_F(Transfer, AnotherAccountsFileNeedsConsent) {
    Account other{"transfer-other"};
    ASSERT_EQ(other.open()["status"], "ok");
    const std::string before = dump(other.state);
    // Another account's file is not imported without consent; the answer carries the file's
    // created_at and the data stays untouched.
    const json answer = json::parse(import_into(other, export_path));
    EXPECT_EQ(answer["status"], "other_account");
    const Payload payload = read_payload(open_file(bytes_of(export_path)), db::kSchemaVersion);
    EXPECT_EQ(answer["created_at"], payload.meta.created_at);
    EXPECT_EQ(dump(other.state), before);

    // Passing allow as true imports it.
    EXPECT_EQ(import_into(other, export_path, true), R"({"status":"ok"})");
    EXPECT_EQ(dump(other.state), dump(source.state));
}

TEST_F(Transfer, AnOlderExportIsMigratedAfterABackup) {
    Account old{source.sub};
    // A database created only up to schema 20 and then exported gives an older export.
    auto outcome = db::open_and_migrate(old.files().database_path, old.files().backups_dir,
                                        db::create_db_key(old.store, old.files().account_hash),
                                        {.target_version = 20});
    old.state.swap_in(std::move(std::get<db::OpenDatabase>(outcome)));
    const fs::path file = old.dir.path() / "v20.dovrik";
    export_encrypted(old.state, old.dir.path(), old.sub, file, kPassword);

    Account target{source.sub};
    EXPECT_EQ(import_into(target, file), R"({"status":"ok"})");
    {
        auto locked = target.state.lock();
        // The import migrated the file to the current schema.
        EXPECT_EQ(db::read_user_version(locked.slot->connection), db::kSchemaVersion);
    }
    // Exactly one pre-migration backup named for version 20 is expected.
    EXPECT_EQ(db::testing::names_fitting(target.files().backups_dir,
                                         "premigration-dovrik_*_premigration-v20.db")
                  .size(),
              1u);
}

TEST(TransferTime, ManifestTimeShowsTheFewestExactFractionDigits) {
    using namespace std::chrono;
    const sys_seconds second = sys_days{2026y / 12 / 3} + 7h + 15min + 2s;
    // The fraction is left out when zero and otherwise has 3, 6 or 9 digits, the fewest that are
    // exact: 120 ms gives .120, 1 µs .000001, 5 ns .000000005.
    EXPECT_EQ(rfc3339_utc(second), "2026-12-03T07:15:02+00:00");
    EXPECT_EQ(rfc3339_utc(second + 120ms), "2026-12-03T07:15:02.120+00:00");
    EXPECT_EQ(rfc3339_utc(second + 1us), "2026-12-03T07:15:02.000001+00:00");
    EXPECT_EQ(rfc3339_utc(second + 5ns), "2026-12-03T07:15:02.000000005+00:00");
}

}  // namespace
}  // namespace dovrik::transfer
