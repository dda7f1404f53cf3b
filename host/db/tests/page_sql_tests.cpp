// The page's SQL stays inside the database: what a script injected into the page could send
// through db_execute, db_query and db_batch to reach the key, other files or the safety
// settings is refused before any of it runs, while the interface's ordinary SQL and the host's
// own work on the same connection keep working. Also the statement cache under schema changes.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "db/account_files.hpp"
#include "db/database_service.hpp"
#include "db/encrypted_connection.hpp"
#include "test_support.hpp"

namespace dovrik::db {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::MemoryStore;
using testing::TempDir;

class PageSqlTest : public ::testing::Test {
  protected:
    PageSqlTest() {
        const json status = db_open(state, store, dir.path(), account);
        EXPECT_EQ(status["status"], "ok") << status.dump();
        db_execute(state, "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)", json::array());
        db_execute(state, "INSERT INTO t (v) VALUES ('kept')", json::array());
    }

    json query(const std::string& sql) { return json::parse(db_query(state, sql, json::array())); }
    // The host's own view of a pragma, outside the page's rules.
    std::string host_pragma(const std::string& name) {
        auto locked = state.lock();
        auto statement = locked.slot->connection.prepare("PRAGMA " + name);
        EXPECT_EQ(statement.step(), sqlite::Statement::Step::Row) << name;
        return std::string(statement.column_text(0));
    }
    template <typename Call>
    static std::string rejection(Call call) {
        try {
            call();
        } catch (const CommandError& error) {
            return error.message();
        }
        return "";
    }
    // The rejection texts of `sql` sent as db_execute, db_query and a one-statement db_batch.
    std::vector<std::string> rejections(const std::string& sql) {
        return {rejection([&] { db_execute(state, sql, json::array()); }),
                rejection([&] { db_query(state, sql, json::array()); }), rejection([&] {
                    db_batch(state, json::array({{{"sql", sql}}}));
                })};
    }

    TempDir dir;
    MemoryStore store;
    DbState state;
    const std::string account = testing::unique_account("page-sql");
};

TEST_F(PageSqlTest, KeyAndCipherPragmasAreRefusedAndTheKeyStillOpensTheFile) {
    const std::string refused = "запрос не разрешён: PRAGMA ";
    for (const char* sql :
         {"PRAGMA rekey = 'another'", "PRAGMA hexrekey = '00112233'", "PRAGMA key = 'guess'",
          "PRAGMA cipher_compatibility = 3", "PRAGMA cipher_plaintext_header_size = 32",
          "PRAGMA cipher_settings", "  /* quiet */ pragma ReKey('another')"}) {
        const auto texts = rejections(sql);
        EXPECT_TRUE(texts[0].starts_with(refused)) << sql << ": " << texts[0];
        // db_query keeps its read-only text for anything that would change a setting.
        EXPECT_TRUE(texts[1].starts_with(refused) ||
                    texts[1] == "db_query принимает только запросы на чтение")
            << sql << ": " << texts[1];
        EXPECT_TRUE(texts[2].starts_with(refused)) << sql << ": " << texts[2];
    }
    EXPECT_EQ(rejection([&] { db_execute(state, "PRAGMA rekey = 'x'", json::array()); }),
              "запрос не разрешён: PRAGMA rekey");

    db_close(state);
    EXPECT_EQ(db_open(state, store, dir.path(), account)["status"], "ok");
    EXPECT_EQ(query("SELECT v FROM t"), json::parse(R"([{"v":"kept"}])"));
}

TEST_F(PageSqlTest, OtherFilesCannotBeAttachedExportedOrVacuumedInto) {
    const fs::path outside = dir.path() / "outside";
    fs::create_directories(outside);
    const std::string plain = (outside / "plain.db").string();
    const struct {
        std::string sql;
        std::string message;
    } cases[] = {
        {"ATTACH DATABASE '" + plain + "' AS plain KEY ''", "запрос не разрешён: ATTACH"},
        {"attach '" + plain + "' as plain", "запрос не разрешён: ATTACH"},
        {"DETACH DATABASE main", "запрос не разрешён: DETACH"},
        {"SELECT sqlcipher_export('plain')", "запрос не разрешён: функция sqlcipher_export"},
        {"VACUUM INTO '" + plain + "'", "запрос не разрешён: VACUUM"},
        {"-- tidy\nvacuum main INTO '" + plain + "'", "запрос не разрешён: VACUUM"},
        {"VACUUM", "запрос не разрешён: VACUUM"},
    };
    for (const auto& c : cases) {
        for (const std::string& text : rejections(c.sql)) EXPECT_EQ(text, c.message) << c.sql;
    }
    // A view cannot smuggle the function in: it is checked when a statement pulls the view in.
    db_execute(state, "CREATE VIEW sneaky AS SELECT sqlcipher_export('plain') AS x", json::array());
    EXPECT_EQ(rejection([&] { query("SELECT * FROM sneaky"); }),
              "запрос не разрешён: функция sqlcipher_export");
    EXPECT_TRUE(fs::is_empty(outside));
    for (const json& row : query("PRAGMA database_list")) EXPECT_NE(row["name"], "plain");
}

TEST_F(PageSqlTest, SafetySettingsCannotBeChangedButCanBeRead) {
    for (const char* sql :
         {"PRAGMA writable_schema = ON", "PRAGMA synchronous = OFF", "PRAGMA journal_mode = OFF",
          "PRAGMA journal_mode = DELETE", "PRAGMA foreign_keys = OFF", "PRAGMA user_version = 3",
          "PRAGMA main.schema_version = 1", "PRAGMA secure_delete = OFF",
          "PRAGMA locking_mode = EXCLUSIVE", "PRAGMA mmap_size = 1000000"}) {
        const auto texts = rejections(sql);
        EXPECT_TRUE(texts[0].starts_with("запрос не разрешён: PRAGMA ")) << sql << texts[0];
        EXPECT_EQ(texts[1], "db_query принимает только запросы на чтение") << sql;
        EXPECT_TRUE(texts[2].starts_with("запрос не разрешён: PRAGMA ")) << sql << texts[2];
    }
    // Pragmas that act without a value are refused too; a table-valued pragma that would act
    // is refused while it runs.
    for (const char* sql : {"PRAGMA writable_schema", "PRAGMA optimize", "PRAGMA shrink_memory",
                            "PRAGMA wal_checkpoint(TRUNCATE)"}) {
        EXPECT_TRUE(rejections(sql)[0].starts_with("запрос не разрешён: PRAGMA ")) << sql;
    }
    EXPECT_EQ(rejection([&] { db_execute(state, "SELECT * FROM pragma_optimize", json::array()); }),
              "запрос не разрешён: PRAGMA optimize");

    EXPECT_EQ(host_pragma("writable_schema"), "0");
    EXPECT_EQ(host_pragma("synchronous"), "2");
    EXPECT_EQ(host_pragma("journal_mode"), "wal");
    EXPECT_EQ(host_pragma("foreign_keys"), "1");
    EXPECT_EQ(host_pragma("secure_delete"), "1");
    // The reading forms stay open to the page.
    EXPECT_EQ(query("PRAGMA user_version")[0]["user_version"], 24);
    EXPECT_EQ(query("PRAGMA foreign_keys")[0]["foreign_keys"], 1);
    EXPECT_EQ(query("PRAGMA table_info(t)").size(), 2u);
    EXPECT_EQ(query("SELECT name FROM pragma_table_info('t') ORDER BY cid")[1]["name"], "v");
    EXPECT_EQ(query("PRAGMA integrity_check")[0]["integrity_check"], "ok");
    EXPECT_EQ(query("PRAGMA foreign_key_check").size(), 0u);
}

TEST_F(PageSqlTest, TransactionControlStaysWithTheHost) {
    for (const char* sql : {"BEGIN", "BEGIN IMMEDIATE", "COMMIT", "END", "ROLLBACK",
                            "SAVEPOINT mine", "RELEASE mine", "ROLLBACK TO mine"}) {
        const auto texts = rejections(sql);
        EXPECT_TRUE(texts[0].starts_with("запрос не разрешён: ")) << sql << texts[0];
        EXPECT_TRUE(texts[1].starts_with("запрос не разрешён: ")) << sql << texts[1];
        EXPECT_EQ(texts[2],
                  "ошибка SQLite: пакет сам управляет транзакцией: BEGIN, COMMIT, END и ROLLBACK "
                  "в нём недопустимы")
            << sql;
        EXPECT_FALSE(state.lock().slot->connection.in_transaction()) << sql;
    }
    EXPECT_EQ(rejection([&] { db_execute(state, "begin", json::array()); }),
              "запрос не разрешён: BEGIN");
    EXPECT_EQ(rejection([&] { db_execute(state, "SAVEPOINT x", json::array()); }),
              "запрос не разрешён: SAVEPOINT");
}

TEST_F(PageSqlTest, OrdinarySqlOfTheInterfaceStillWorks) {
    db_batch(state, json::array({{{"sql", "INSERT INTO t (v) VALUES (?)"}, {"params", {"a"}}},
                                 {{"sql", "INSERT INTO t (v) VALUES (json_object('k', ?))"},
                                  {"params", {2}}}}));
    EXPECT_EQ(query("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3) "
                    "SELECT sum(x) AS s FROM n")[0]["s"],
              6);
    EXPECT_EQ(query("SELECT json_extract(v, '$.k') AS k FROM t WHERE v LIKE '{%'")[0]["k"], 2);
    EXPECT_EQ(query("SELECT count(*) AS c FROM t, json_each('[1,2]')")[0]["c"], 6);
    EXPECT_EQ(rejection([&] {
                  db_execute(state, "INSERT INTO t (v) VALUES ('r') RETURNING id", json::array());
              }),
              "ошибка SQLite: инструкция вернула строки; запросы со строками идут через db_query");
    EXPECT_EQ(db_execute(state, "CREATE INDEX t_v ON t (v)", json::array())["changes"], 1);
    EXPECT_EQ(query("SELECT count(*) AS c FROM t")[0]["c"], 3);
}

TEST_F(PageSqlTest, TheHostsOwnWorkIsNotConfined) {
    // Refused statements first, so the rules are installed on this connection.
    EXPECT_FALSE(rejections("ATTACH ':memory:' AS side")[0].empty());
    db_backup(state, "after-refusals");

    // The encrypted export attaches a second keyed file and copies into it.
    const fs::path copy = dir.path() / "copy.db";
    const DbKey key = DbKey::random();
    {
        auto locked = state.lock();
        auto& connection = locked.slot->connection;
        connection.exec("ATTACH DATABASE '" + copy.string() + "' AS copy KEY \"x'" +
                        crypto::hex_encode(key.bytes()) + "'\"");
        connection.exec("SELECT sqlcipher_export('copy')");
        connection.exec("DETACH DATABASE copy");
    }
    auto opened = open_encrypted(copy, key);
    ASSERT_TRUE(opened.has_value());
    auto statement = opened->prepare("SELECT v FROM t");
    ASSERT_EQ(statement.step(), sqlite::Statement::Step::Row);
    EXPECT_EQ(statement.column_text(0), "kept");
    // And the page is still confined afterwards.
    EXPECT_EQ(rejections("ATTACH ':memory:' AS side")[1], "запрос не разрешён: ATTACH");
}

// The device-sync engine's trigger for `table` and `event`, with `body` as its one statement.
std::string capture_trigger(const std::string& table, const std::string& event,
                            const std::string& body,
                            const std::string& head = "CREATE TRIGGER IF NOT EXISTS") {
    std::string upper = event;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return head + " sync_s1_" + table + "_" + event + " AFTER " + upper + " ON " + table +
           " WHEN NOT EXISTS (SELECT 1 FROM sync_state WHERE k = 'applying') BEGIN " + body +
           "; END";
}

std::string record_body(const std::string& table, const std::string& row) {
    return "INSERT INTO sync_rows (tbl, pk, ts, dirty) VALUES ('" + table + "', json_array(" + row +
           ".id), strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), 1) ON CONFLICT (tbl, pk) DO "
           "UPDATE SET ts = excluded.ts, dirty = 1";
}

TEST_F(PageSqlTest, TheSyncEnginesTriggersAndDeferredKeysWork) {
    db_execute(state, "CREATE TABLE parent (id TEXT PRIMARY KEY)", json::array());
    db_execute(state,
               "CREATE TABLE child (id TEXT PRIMARY KEY, parent_id TEXT REFERENCES parent(id))",
               json::array());
    json triggers = json::array();
    for (const char* event : {"insert", "update", "delete"}) {
        triggers.push_back(
            {{"sql",
              capture_trigger("t", event,
                              record_body("t", std::string(event) == "delete" ? "OLD" : "NEW"))}});
    }
    db_batch(state, triggers);
    db_batch(state, triggers);  // Again: the triggers exist and stay as they are.
    db_execute(state, "INSERT INTO t (v) VALUES ('new')", json::array());
    db_execute(state, "UPDATE t SET v = 'changed' WHERE id = 1", json::array());
    EXPECT_EQ(query("SELECT pk, dirty FROM sync_rows WHERE tbl = 't' ORDER BY pk"),
              json::parse(R"([{"pk":"[1]","dirty":1},{"pk":"[2]","dirty":1}])"));

    // A child before its parent, and a parent deleted before its child, in one batch each.
    db_batch(state, json::array({{{"sql", "PRAGMA defer_foreign_keys = ON"}},
                                 {{"sql", "INSERT INTO child VALUES ('c', 'p')"}},
                                 {{"sql", "INSERT INTO parent VALUES ('p')"}}}));
    db_batch(state, json::array({{{"sql", "pragma DEFER_FOREIGN_KEYS = on"}},
                                 {{"sql", "DELETE FROM parent"}},
                                 {{"sql", "DELETE FROM child"}}}));
    EXPECT_EQ(query("SELECT count(*) AS c FROM child")[0]["c"], 0);
    // The deferral ends with the batch: a later batch without it checks at once.
    EXPECT_FALSE(rejection([&] {
                     db_batch(state, json::array({{{"sql", "INSERT INTO child VALUES ('c', 'p')"}},
                                                  {{"sql", "INSERT INTO parent VALUES ('p')"}}}));
                 }).empty());
}

TEST_F(PageSqlTest, TheSyncEnginesAllowancesServeNothingElse) {
    const std::string refused = "запрос не разрешён: ";
    // Deferred keys: only ON, only inside a batch, also after a batch has used the same text.
    db_batch(state, json::array({{{"sql", "PRAGMA defer_foreign_keys = ON"}}}));
    EXPECT_EQ(
        rejection([&] { db_execute(state, "PRAGMA defer_foreign_keys = ON", json::array()); }),
        refused + "PRAGMA defer_foreign_keys");
    EXPECT_EQ(rejection([&] {
                  db_batch(state, json::array({{{"sql", "PRAGMA defer_foreign_keys = OFF"}}}));
              }),
              refused + "PRAGMA defer_foreign_keys");
    EXPECT_EQ(rejection([&] {
                  db_batch(state, json::array({{{"sql", "PRAGMA foreign_keys = OFF"}}}));
              }),
              refused + "PRAGMA foreign_keys");

    // Triggers: only the engine's form, name and tables.
    const std::string body = record_body("t", "NEW");
    for (const std::string& sql : std::vector<std::string>{
             capture_trigger("t", "insert", body, "CREATE TRIGGER"),
             capture_trigger("t", "insert", body, "CREATE TEMP TRIGGER IF NOT EXISTS"),
             "CREATE TRIGGER IF NOT EXISTS evil AFTER INSERT ON t BEGIN DELETE FROM t; END",
             "CREATE TRIGGER IF NOT EXISTS sync_s1_t_insert AFTER INSERT ON sync_state BEGIN "
             "SELECT 1; END",
             capture_trigger("sync_rows", "insert", "SELECT 1"),
             capture_trigger("sync_state", "update", "SELECT 1"),
             capture_trigger("fx_rates", "delete", "SELECT 1"),
             "CREATE TRIGGER IF NOT EXISTS sync_s1_t_truncate AFTER INSERT ON t BEGIN SELECT 1; "
             "END",
             "CREATE TRIGGER IF NOT EXISTS sync_sx_t_insert AFTER INSERT ON t BEGIN SELECT 1; "
             "END"}) {
        const auto texts = rejections(sql);
        EXPECT_TRUE(texts[0].starts_with(refused)) << sql << ": " << texts[0];
        EXPECT_TRUE(texts[2].starts_with(refused)) << sql << ": " << texts[2];
    }
    EXPECT_EQ(query("SELECT count(*) AS c FROM sqlite_master WHERE type = 'trigger'")[0]["c"], 0);
    // Other statements that merely mention triggers still work.
    db_execute(state, "CREATE TABLE trigger_log (id INTEGER PRIMARY KEY)", json::array());

    // A trigger with the engine's name but another body is made, and refused when it fires.
    for (const std::string& bad : std::vector<std::string>{
             std::string("DELETE FROM t"), std::string("UPDATE sync_rows SET tbl = 'x'"),
             std::string("INSERT INTO trigger_log VALUES (NEW.id)"),
             std::string("SELECT sqlcipher_export('main')")}) {
        db_execute(state, "DROP TRIGGER IF EXISTS sync_s1_t_insert", json::array());
        db_execute(state, capture_trigger("t", "insert", bad), json::array());
        EXPECT_TRUE(rejection([&] {
                        db_execute(state, "INSERT INTO t (v) VALUES ('x')", json::array());
                    }).starts_with(refused + "триггер sync_s1_t_insert"))
            << bad;
    }
    // Fired by the host's own statements too.
    auto locked = state.lock();
    EXPECT_THROW(locked.slot->connection.exec("INSERT INTO t (v) VALUES ('host')"), sqlite::Error);
}

TEST_F(PageSqlTest, KeptStatementsFollowSchemaChanges) {
    EXPECT_EQ(query("SELECT * FROM t"), json::parse(R"([{"id":1,"v":"kept"}])"));
    db_execute(state, "ALTER TABLE t ADD COLUMN n INTEGER DEFAULT 7", json::array());
    EXPECT_EQ(query("SELECT * FROM t"), json::parse(R"([{"id":1,"n":7,"v":"kept"}])"));
    db_execute(state, "ALTER TABLE t DROP COLUMN v", json::array());
    EXPECT_EQ(query("SELECT * FROM t"), json::parse(R"([{"id":1,"n":7}])"));
    // A statement refused for its rows leaves no read open behind it: the checkpoint of a
    // backup still truncates the WAL.
    EXPECT_FALSE(rejection([&] { db_execute(state, "SELECT * FROM t", json::array()); }).empty());
    db_backup(state, "no-reader-left");
    const fs::path wal = state.lock().slot->database_path.string() + "-wal";
    EXPECT_EQ(fs::file_size(wal), 0u);
}

}  // namespace
}  // namespace dovrik::db
