// The three statement commands on a real SQLCipher file: parameter and row encodings, the
// one-statement and read-only rules, execute results and batches.
#include <gtest/gtest.h>

#include <memory>

#include "db/database_service.hpp"
#include "test_support.hpp"

namespace dovrik::db {
namespace {

using json = nlohmann::json;
using testing::MemoryStore;
using testing::TempDir;

// One open database for the whole suite: opening runs every migration, and these tests only
// need a connection.
class StatementsTest : public ::testing::Test {
  protected:
    // Runs once before the first test: the directory and key store must exist before db_open,
    // which takes both, and a failed open aborts the suite setup with the returned status printed.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        store_ = std::make_unique<MemoryStore>();
        state_ = std::make_unique<DbState>();
        const json status = db_open(*state_, *store_, dir_->path(), "statements-tests");
        ASSERT_EQ(status["status"], "ok") << status.dump();
    }
    // Destroys in reverse order of creation, so the open database state goes before the key store
    // and the temporary directory that holds its file.
    static void TearDownTestSuite() {
        state_.reset();
        store_.reset();
        dir_.reset();
    }
    // The database is shared by every test, so each one starts by dropping and recreating t; this
    // clears rows and schema changes left behind by the previous test. The UNIQUE on name is what
    // later tests use to force constraint failures.
    void SetUp() override {
        db_execute(state(), "DROP TABLE IF EXISTS t", json::array());
        db_execute(state(),
                   "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, n INTEGER)",
                   json::array());
    }

    static DbState& state() { return *state_; }
    // Parses the JSON text db_query returns so tests can compare structures, where key order does
    // not matter; the default empty array binds no parameters.
    static json query(const std::string& sql, const json& params = json::array()) {
        return json::parse(db_query(state(), sql, params));
    }
    // Takes the single row's alias c; the JSON number converts to the integer return type.
    static std::int64_t count_rows() { return query("SELECT count(*) AS c FROM t")[0]["c"]; }
    // The rejection text of a call, or "" when it succeeded.
    template <typename Call>
    static std::string rejection(Call call) {
        // Only CommandError is turned into a message; any other exception escapes and fails the
        // test.
        try {
            call();
        } catch (const CommandError& error) {
            return error.message();
        }
        // An empty string never equals an expected message, so a call that should have failed but
        // succeeded shows up as a mismatch.
        return "";
    }

    // Static members hold one database for the whole suite, and unique_ptr lets TearDownTestSuite
    // choose when each is destroyed.
    static std::unique_ptr<TempDir> dir_;
    static std::unique_ptr<MemoryStore> store_;
    static std::unique_ptr<DbState> state_;
};
// Out-of-class definitions of the static members; they stay null until SetUpTestSuite runs.
std::unique_ptr<TempDir> StatementsTest::dir_;
std::unique_ptr<MemoryStore> StatementsTest::store_;
std::unique_ptr<DbState> StatementsTest::state_;

TEST_F(StatementsTest, ParametersBindAsTheirSqlTypes) {
    struct Case {
        const char* param;  // JSON text of the one parameter
        const char* type;   // typeof() in SQLite
        const char* value;  // the value read back, as JSON text
    };
    // Booleans bind as integers 1 and 0. Integers within int64 stay integer, but
    // 9223372036854775808 is one past the int64 maximum, so it binds as a real.
    // 18446744073709551615 has no exact double and rounds to 2^64, read back as
    // 18446744073709551616.0. Reals with an integral value keep the trailing .0, so 1e3 reads back
    // as 1000.0.
    const Case cases[] = {
        {"null", "null", "null"},
        {"true", "integer", "1"},
        {"false", "integer", "0"},
        {"42", "integer", "42"},
        {"-9223372036854775808", "integer", "-9223372036854775808"},
        {"9223372036854775807", "integer", "9223372036854775807"},
        {"9223372036854775808", "real", "9223372036854775808.0"},
        {"18446744073709551615", "real", "18446744073709551616.0"},
        {"1e300", "real", "1e+300"},
        {"1.5", "real", "1.5"},
        {"1e3", "real", "1000.0"},
        {"-0.25", "real", "-0.25"},
        {"\"текст\"", "text", "\"текст\""},
        {"\"\"", "text", "\"\""},
    };
    for (const Case& c : cases) {
        // Each case is wrapped in a one-element array, and ?1 appears twice in the SQL but names
        // that single binding.
        const json params = json::array({json::parse(c.param)});
        // Compared as exact text, so the order of the keys t and v and the number formatting are
        // checked as well.
        EXPECT_EQ(db_query(state(), "SELECT typeof(?1) AS t, ?1 AS v", params),
                  std::string("[{\"t\":\"") + c.type + "\",\"v\":" + c.value + "}]")
            << c.param;
    }
}

TEST_F(StatementsTest, ArrayOrObjectParameterIsRefusedBeforeAnythingRuns) {
    // The first parameter is a valid string and only the second is bad, so the check must look at
    // every parameter, not just the first.
    for (const char* bad : {"[1]", "{}", "{\"a\":1}"}) {
        const json params = json::array({"x", json::parse(bad)});
        EXPECT_EQ(
            rejection([&] { db_execute(state(), "INSERT INTO t(name, n) VALUES (?, ?)", params); }),
            "неподдерживаемый тип параметра")
            << bad;
        EXPECT_EQ(rejection([&] { db_query(state(), "SELECT ?, ?", params); }),
                  "неподдерживаемый тип параметра");
        // The batch's first statement is a valid insert placed before the bad parameters; the row
        // count at the end shows that it did not persist either.
        EXPECT_EQ(rejection([&] {
                      db_batch(state(),
                               json::array({{{"sql", "INSERT INTO t(name) VALUES ('a')"}},
                                            {{"sql", "SELECT ?, ?"}, {"params", params}}}));
                  }),
                  "неподдерживаемый тип параметра");
    }
    // Zero rows proves that none of the three commands wrote anything before refusing.
    EXPECT_EQ(count_rows(), 0);
}

// Both too few and too many parameters are refused, each with the passed and expected counts in
// the message.
TEST_F(StatementsTest, ParameterCountMustMatchExactly) {
    const std::string sql = "INSERT INTO t(name, n) VALUES (?, ?)";
    EXPECT_EQ(rejection([&] { db_execute(state(), sql, json::array({"a"})); }),
              "ошибка SQLite: передано параметров: 1, а инструкция ожидает: 2");
    EXPECT_EQ(rejection([&] {
                  db_execute(state(), sql, json::array({"a", 1, 2}));
              }),
              "ошибка SQLite: передано параметров: 3, а инструкция ожидает: 2");
    EXPECT_EQ(rejection([&] { db_query(state(), "SELECT 1", json::array({1})); }),
              "ошибка SQLite: передано параметров: 1, а инструкция ожидает: 0");
    // None of the refused inserts left a row.
    EXPECT_EQ(count_rows(), 0);
}

TEST_F(StatementsTest, RowValuesEncodeByStorageClass) {
    struct Case {
        const char* expression;
        const char* json_value;
    };
    // The product overflows to infinity, which JSON cannot hold, so it comes back as null. Blobs
    // become lowercase hex strings, and -0.0 keeps its sign. Character 127 is not escaped, unlike
    // 1, 9 and 10. For invalid UTF-8, c0 can never start a sequence, so c0af gives two
    // replacements. The truncated e282 gives one, the encoded surrogate eda080 gives three, and
    // f4908080, past U+10FFFF, gives four.
    const Case cases[] = {
        {"NULL", "null"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"1.5", "1.5"},
        {"2.0", "2.0"},
        {"-0.0", "-0.0"},
        {"1e300 * 1e10", "null"},
        {"-1e300 * 1e10", "null"},
        {"x'00ff'", "\"00ff\""},
        {"x'DEADBEEF'", "\"deadbeef\""},
        {"x''", "\"\""},
        {"'a\"b\\c' || char(10) || char(9) || char(1) || char(127)",
         "\"a\\\"b\\\\c\\n\\t\\u0001\x7f\""},
        {"'ёж 🦔'", "\"ёж 🦔\""},
        // Invalid UTF-8: one U+FFFD per maximal invalid subsequence.
        {"CAST(x'61ff62' AS TEXT)",
         "\"a\xEF\xBF\xBD"
         "b\""},
        {"CAST(x'c0af' AS TEXT)", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"CAST(x'e282' AS TEXT)", "\"\xEF\xBF\xBD\""},
        {"CAST(x'e28241' AS TEXT)",
         "\"\xEF\xBF\xBD"
         "A\""},
        {"CAST(x'eda080' AS TEXT)", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"CAST(x'f09f' AS TEXT)", "\"\xEF\xBF\xBD\""},
        {"CAST(x'f4908080' AS TEXT)", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    // Each expression is selected under the alias v, and the whole answer text is compared.
    for (const Case& c : cases) {
        EXPECT_EQ(db_query(state(), std::string("SELECT ") + c.expression + " AS v", json::array()),
                  std::string("[{\"v\":") + c.json_value + "}]")
            << c.expression;
    }
}

TEST_F(StatementsTest, RowKeysAreInByteOrderAndTheLaterSameNamedColumnWins) {
    // Keys are sorted by bytes: "B" (0x42) before "_" (0x5F) before the lowercase names. "a"
    // precedes "a\"q" as its prefix, and "é", whose UTF-8 starts at 0xC3, comes last.
    EXPECT_EQ(
        db_query(state(), "SELECT 1 AS b, 2 AS a, 3 AS \"B\", 4 AS \"é\", 5 AS _, 6 AS \"a\"\"q\"",
                 json::array()),
        R"([{"B":3,"_":5,"a":2,"a\"q":6,"b":1,"é":4}])");
    // Two columns named a collapse to one key holding the later value, 2.
    EXPECT_EQ(db_query(state(), "SELECT ? AS a, ? AS a", json::array({1, 2})), R"([{"a":2}])");
    // Unaliased columns are named by SQLite: the column name, or the expression text.
    db_execute(state(), "INSERT INTO t(name, n) VALUES ('x', 7)", json::array());
    EXPECT_EQ(query("SELECT n, 1+1 FROM t"), json::parse(R"([{"n":7,"1+1":2}])"));
}

TEST_F(StatementsTest, QueryAnswersRowsInOrderAndEmptyArrayForNone) {
    // A query with no rows answers the literal text "[]", not null.
    EXPECT_EQ(db_query(state(), "SELECT * FROM t", json::array()), "[]");
    db_batch(state(), json::array({{{"sql", "INSERT INTO t(name, n) VALUES ('b', 2)"}},
                                   {{"sql", "INSERT INTO t(name, n) VALUES ('a', 1)"}}}));
    // Rows follow ORDER BY rather than insertion order, while keys inside each row stay
    // byte-sorted.
    EXPECT_EQ(db_query(state(), "SELECT name, n FROM t ORDER BY n DESC", json::array()),
              R"([{"n":2,"name":"b"},{"n":1,"name":"a"}])");
}

TEST_F(StatementsTest, QueryRefusesAnythingThatWouldWrite) {
    // The kept row is there to show afterwards that no refused statement wrote anything.
    db_execute(state(), "INSERT INTO t(name) VALUES ('keep')", json::array());
    for (const char* sql :
         {"DELETE FROM t", "INSERT INTO t(name) VALUES ('x')", "UPDATE t SET n = 1",
          "CREATE TABLE u (a)", "DROP TABLE t", "PRAGMA user_version = 3",
          "WITH x AS (SELECT 1) INSERT INTO t(name) SELECT 'y' FROM x"}) {
        EXPECT_EQ(rejection([&] { db_query(state(), sql, json::array()); }),
                  "db_query принимает только запросы на чтение")
            << sql;
    }
    EXPECT_EQ(query("SELECT name, n FROM t"), json::parse(R"([{"name":"keep","n":null}])"));
    EXPECT_EQ(query("PRAGMA user_version")[0]["user_version"], 24);
    EXPECT_EQ(query("WITH x(v) AS (SELECT 1 UNION ALL SELECT 2) SELECT sum(v) AS s FROM x")[0]["s"],
              3);
}

TEST_F(StatementsTest, ExecuteReportsChangesAndLastId) {
    // t is empty, so the first INTEGER PRIMARY KEY is 1.
    EXPECT_EQ(db_execute(state(), "INSERT INTO t(name, n) VALUES (?, ?)", json::array({"a", 1})),
              json::parse(R"({"changes":1,"last_id":1})"));
    // The explicit id 10 becomes the last inserted rowid.
    db_execute(state(), "INSERT INTO t(id, name, n) VALUES (10, 'b', 1)", json::array());
    // UPDATE leaves last_id; a statement of another kind reports the previous count.
    EXPECT_EQ(db_execute(state(), "UPDATE t SET n = 5 WHERE n = 1", json::array()),
              json::parse(R"({"changes":2,"last_id":10})"));
    // Creating a table that already exists is a no-op, and execute still returns the counts left
    // by the UPDATE before it.
    EXPECT_EQ(db_execute(state(), "CREATE TABLE IF NOT EXISTS t (x)", json::array()),
              json::parse(R"({"changes":2,"last_id":10})"));
    // A SELECT that yields no row is accepted by execute; the refusal below depends on rows
    // actually being produced.
    EXPECT_EQ(db_execute(state(), "SELECT * FROM t WHERE name = 'none'", json::array()),
              json::parse(R"({"changes":2,"last_id":10})"));
}

TEST_F(StatementsTest, ExecuteRefusesRowsAndSecondStatements) {
    db_execute(state(), "INSERT INTO t(name) VALUES ('a')", json::array());
    struct Case {
        const char* sql;
        const char* message;
    };
    // The text "SELEC" after a semicolon counts as a second statement even though it is not valid
    // SQL. Text holding only comments is refused as having no statement.
    const Case cases[] = {
        {"SELECT * FROM t",
         "ошибка SQLite: инструкция вернула строки; запросы со строками идут через db_query"},
        {"INSERT INTO t(name) VALUES ('r') RETURNING id",
         "ошибка SQLite: инструкция вернула строки; запросы со строками идут через db_query"},
        {"INSERT INTO t(name) VALUES ('x'); INSERT INTO t(name) VALUES ('y')",
         "ошибка SQLite: текст SQL должен содержать ровно одну инструкцию"},
        {"INSERT INTO t(name) VALUES ('x');  SELEC",
         "ошибка SQLite: текст SQL должен содержать ровно одну инструкцию"},
        {"  -- nothing\n /* here */ ", "ошибка SQLite: текст SQL не содержит ни одной инструкции"},
        {"SELEC 1", "ошибка SQLite: near \"SELEC\": syntax error"},
        {"INSERT INTO t(name) VALUES ('a')", "ошибка SQLite: UNIQUE constraint failed: t.name"},
        {"INSERT INTO missing VALUES (1)", "ошибка SQLite: no such table: missing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rejection([&] { db_execute(state(), c.sql, json::array()); }), c.message)
            << c.sql;
    }
    // The refused RETURNING insert was taken back, and neither of the two statements ran.
    EXPECT_EQ(query("SELECT name FROM t"), json::parse(R"([{"name":"a"}])"));
    // Trailing white space, semicolons and comments are not a second statement.
    EXPECT_EQ(db_execute(state(), "INSERT INTO t(name) VALUES ('b');; -- done\n /* ok */ ",
                         json::array())["changes"],
              1);
    // RETURNING that matches nothing produces no row, so it is accepted, with 0 changes.
    EXPECT_EQ(db_execute(state(), "DELETE FROM t WHERE name = 'zzz' RETURNING id",
                         json::array())["changes"],
              0);
}

TEST_F(StatementsTest, BatchAppliesAllOrNothing) {
    // The first params list {"a", 1} builds a JSON array, and the empty array on the UPDATE is the
    // same as leaving params out.
    const json results = json::parse(db_batch(
        state(),
        json::array({{{"sql", "INSERT INTO t(name, n) VALUES (?, ?)"}, {"params", {"a", 1}}},
                     {{"sql", "INSERT INTO t(name) VALUES ('b')"}},
                     {{"sql", "UPDATE t SET n = 2"}, {"params", json::array()}}})));
    // The UPDATE changes both rows, and last_id stays 2 because it inserts nothing.
    EXPECT_EQ(results, json::parse(R"([{"changes":1,"last_id":1},{"changes":1,"last_id":2},
                                       {"changes":2,"last_id":2}])"));
    EXPECT_EQ(db_batch(state(), json::array()), "[]");

    // Each failing batch starts with a write that would change t if it were kept; after every
    // failure the table must still hold exactly a and b with n = 2.
    const std::pair<json, std::string> failing[] = {
        {json::array({{{"sql", "INSERT INTO t(name) VALUES ('c')"}},
                      {{"sql", "INSERT INTO t(name) VALUES ('a')"}}}),
         "ошибка SQLite: UNIQUE constraint failed: t.name"},
        {json::array({{{"sql", "INSERT INTO t(name) VALUES ('c')"}},
                      {{"sql", "INSERT INTO t(name) VALUES (?)"}}}),
         "ошибка SQLite: передано параметров: 0, а инструкция ожидает: 1"},
        {json::array({{{"sql", "DELETE FROM t"}}, {{"sql", "SELECT 1"}}}),
         "ошибка SQLite: инструкция вернула строки; запросы со строками идут через db_query"},
        {json::array(
             {{{"sql", "DELETE FROM t"}}, {{"sql", "INSERT INTO t(name) VALUES ('x'); SELECT 1"}}}),
         "ошибка SQLite: текст SQL должен содержать ровно одну инструкцию"},
        // A COMMIT inside would make the statements before it permanent.
        {json::array({{{"sql", "DELETE FROM t"}},
                      {{"sql", " /* c */ commit"}},
                      {{"sql", "INSERT INTO t(name) VALUES ('z')"}}}),
         "ошибка SQLite: пакет сам управляет транзакцией: BEGIN, COMMIT, END и ROLLBACK в нём "
         "недопустимы"},
    };
    for (const auto& [statements, message] : failing) {
        EXPECT_EQ(rejection([&] { db_batch(state(), statements); }), message) << statements.dump();
        EXPECT_EQ(query("SELECT name, n FROM t ORDER BY id"),
                  json::parse(R"([{"name":"a","n":2},{"name":"b","n":2}])"));
    }
    // The connection is usable and outside any transaction afterwards. The answer is the JSON
    // text the interface receives, keys in byte order (last_id counts the rolled-back inserts).
    EXPECT_EQ(db_batch(state(), json::array({{{"sql", "DELETE FROM t"}}})),
              R"([{"changes":2,"last_id":3}])");
}

TEST_F(StatementsTest, QueryBatchAnswersEachReadOrItsOwnError) {
    db_execute(state(), "INSERT INTO t(name, n) VALUES ('a', 1), ('b', 2)", json::array());
    // The entries mix reads, a write, wrong parameters, two statements, a missing table and
    // ATTACH. Each failure must stay inside its own entry and not stop the later ones.
    const json statements = json::array({
        {{"sql", "SELECT name FROM t WHERE n > ? ORDER BY id"}, {"params", {0}}},
        {{"sql", "DELETE FROM t"}, {"params", json::array()}},
        {{"sql", "SELECT count(*) AS c FROM t"}},
        {{"sql", "SELECT ?"}, {"params", {{1}}}},
        {{"sql", "SELECT ?"}, {"params", json::array()}},
        {{"sql", "SELECT 1; DELETE FROM t"}},
        {{"sql", "SELECT x FROM missing"}},
        {{"sql", "ATTACH 'other.db' AS other"}},
        {{"sql", "SELECT hex(?) AS h"}, {"params", {"é"}}},
    });
    const json answer = json::parse(db_query_batch(state(), statements));
    // The answer has one entry per statement, with failures included.
    ASSERT_EQ(answer.size(), statements.size());
    // Every entry carries exactly what db_query would have answered or rejected with.
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const json& statement = statements[i];
        const json params = statement.value("params", json::array());
        const std::string sql = statement["sql"];
        // Running db_query again for comparison is harmless, because each write in the list is
        // refused before it runs.
        const std::string refused = rejection([&] { db_query(state(), sql, params); });
        if (refused.empty()) {
            // A success is wrapped as {"rows": ...} and a failure as {"error": message}; no entry
            // carries both.
            EXPECT_EQ(answer[i], json({{"rows", query(sql, params)}})) << sql;
        } else {
            EXPECT_EQ(answer[i], json({{"error", refused}})) << sql;
        }
    }
    EXPECT_EQ(answer[0]["rows"], json::parse(R"([{"name":"a"},{"name":"b"}])"));
    EXPECT_EQ(answer[1]["error"], "db_query принимает только запросы на чтение");
    EXPECT_EQ(answer[2]["rows"][0]["c"], 2);  // the refused DELETE deleted nothing
    // An empty batch answers "[]" even on an open database.
    EXPECT_EQ(db_query_batch(state(), json::array()), "[]");
    // No transaction is left open: a write right after commits on its own.
    EXPECT_EQ(db_execute(state(), "DELETE FROM t", json::array())["changes"], 2);
    EXPECT_EQ(count_rows(), 0);
}

TEST(StatementsWithoutDatabase, EveryStatementCommandNeedsAnOpenDatabase) {
    // A fresh DbState on which db_open was never called.
    DbState state;
    // A plain TEST has no fixture, so the helper is repeated here as a lambda with the same
    // behaviour.
    const auto rejection = [](auto call) -> std::string {
        try {
            call();
        } catch (const CommandError& error) {
            return error.message();
        }
        return "";
    };
    EXPECT_EQ(rejection([&] { db_query(state, "SELECT 1", json::array()); }),
              "база данных не открыта");
    EXPECT_EQ(rejection([&] { db_execute(state, "SELECT 1", json::array()); }),
              "база данных не открыта");
    EXPECT_EQ(rejection([&] { db_batch(state, json::array()); }), "база данных не открыта");
    EXPECT_EQ(rejection([&] { db_query_batch(state, json::array()); }), "база данных не открыта");
    // db_backup is checked too, and it is refused before its target path is used.
    EXPECT_EQ(rejection([&] { db_backup(state, "x"); }), "база данных не открыта");
    // Closing a state that was never opened does not throw.
    EXPECT_NO_THROW(db_close(state));
}

}  // namespace
}  // namespace dovrik::db
