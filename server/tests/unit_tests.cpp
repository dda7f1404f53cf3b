// Pieces with no HTTP in between: configuration, text checks, the rates file, the schema.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <thread>

#include "clock.hpp"
#include "config.hpp"
#include "confirm_page.hpp"
#include "database.hpp"
#include "postgres_database.hpp"
#include "public_data.hpp"
#include "request_body.hpp"
#include "sqlite_database.hpp"
#include "test_support.hpp"
#include "text_checks.hpp"

namespace dovrik::server::testing {
namespace {

EnvironmentLookup environment(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
        const auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

TEST(Config, TheCommittedFileServesLoopbackWithNothingOptionalSet) {
    std::ifstream in(std::string(DOVRIK_SERVER_SOURCE_DIR) + "/dovrik-server.json");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto config = parse_config(text, "/srv/dovrik", environment({{"HOME", "/home/anna"}}));
    EXPECT_EQ(config.host, "127.0.0.1");
    EXPECT_EQ(config.port, 8790);
    EXPECT_EQ(config.data_dir, "/home/anna/.local/share/com.dovrik.server");
    EXPECT_EQ(config.allowed_origins,
              (std::vector<std::string>{"dovrik://app", "http://127.0.0.1:8787"}));
    EXPECT_TRUE(config.google.client_id.empty());
    EXPECT_TRUE(config.geo_country.empty());
    EXPECT_TRUE(config.rates_file.empty());
    EXPECT_TRUE(config.rates_fetch.enabled);
    EXPECT_EQ(config.rates_fetch.url, kBankOfRussiaDailyUrl);
    EXPECT_EQ(config.rates_fetch.daily_at_utc, std::chrono::minutes(13 * 60 + 30));
    EXPECT_EQ(config.crisis_contacts_file, "/srv/dovrik/data/crisis-contacts.json");
    EXPECT_EQ(config.base_url(), "http://127.0.0.1:8790");
}

TEST(Config, SyncLimitsHaveDefaultsAndCanBeSet) {
    const auto env = environment({{"HOME", "/h"}});
    const auto defaults = parse_config("{}", "/etc", env);
    EXPECT_EQ(defaults.sync.max_blob_bytes, 2u * 1024 * 1024);
    EXPECT_EQ(defaults.sync.quota_bytes, std::int64_t{1} << 30);
    const auto set =
        parse_config(R"({"sync": {"max_blob_bytes": 1000, "quota_bytes": 5000}})", "/etc", env);
    EXPECT_EQ(set.sync.max_blob_bytes, 1000u);
    EXPECT_EQ(set.sync.quota_bytes, 5000);
}

TEST(Config, PathVariables) {
    const auto with_xdg = environment({{"HOME", "/home/a"}, {"XDG_DATA_HOME", "/xdg"}});
    const auto without_xdg = environment({{"HOME", "/home/a"}});
    EXPECT_EQ(expand_path_variables("$XDG_DATA_HOME/s", with_xdg), "/xdg/s");
    EXPECT_EQ(expand_path_variables("$XDG_DATA_HOME/s", without_xdg), "/home/a/.local/share/s");
    EXPECT_EQ(expand_path_variables("~/d", without_xdg), "/home/a/d");
    EXPECT_EQ(expand_path_variables("$HOME/d", without_xdg), "/home/a/d");
    EXPECT_EQ(expand_path_variables("/plain/a~b", without_xdg), "/plain/a~b");
    EXPECT_THROW(expand_path_variables("~/d", environment({})), ConfigError);
}

TEST(Config, MistakesAreReportedNotGuessed) {
    const auto env = environment({{"HOME", "/h"}});
    for (const char* text : {
             "[]",
             "{",
             R"({"listen": {"port": 70000}})",
             R"({"listen": {"adress": "0.0.0.0"}})",
             R"({"alowed_origins": []})",
             R"({"allowed_origins": ["*"]})",
             R"({"allowed_origins": "dovrik://app"})",
             R"({"geo_country": "pl"})",
             R"({"google": {"client_id": "x"}})",
             R"({"max_body_bytes": 0})",
             R"({"access_log": "yes"})",
             R"({"data_dir": ""})",
             R"({"rates_fetch": true})",
             R"({"rates_fetch": {"enabled": "yes"}})",
             R"({"rates_fetch": {"url": "ftp://bank.example/rates.xml"}})",
             R"({"rates_fetch": {"url": ""}})",
             R"({"rates_fetch": {"daily_at_utc": "24:00"}})",
             R"({"rates_fetch": {"source": "ecb"}})",
             R"({"sync": {"quota_bytes": 0}})",
             R"({"sync": {"max_blob": 1000}})",
             R"({"sync": []})",
         }) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parse_config(text, "/etc", env), ConfigError);
    }
    EXPECT_THROW(parse_config("{\"listen\":" + std::string(100000, '[') + "}", "/etc", env),
                 ConfigError);
    for (const char* text : {
             R"({"allowed_hosts": "localhost"})",
             R"({"allowed_hosts": ["http://api.example"]})",
             R"({"allowed_hosts": ["api example"]})",
             R"({"allowed_hosts": ["[::1"]})",
             R"({"allowed_hosts": ["api.example:"]})",
             R"({"allowed_hosts": [""]})",
             R"({"rate_limits": {"poll": {"per_minute": 0, "burst": 5}}})",
             R"({"rate_limits": {"pol": {"per_minute": 5}}})",
             R"({"rate_limits": {"poll": {"per_second": 5}}})",
             R"({"worker_threads": 200, "max_connections": 100})",
             R"({"refresh_grace_seconds": -1})",
             R"({"read_connections": 2000})",
             R"({"request_timeout_seconds": 0})",
         }) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parse_config(text, "/etc", env), ConfigError);
    }
    const auto hardened = parse_config(
        R"({"allowed_hosts": ["api.example.org", "10.0.0.2:8790", "[fd00::1]:8790"],
            "rate_limits": {"poll": {"per_minute": 60, "burst": 5}},
            "refresh_grace_seconds": 0, "max_connections": 300, "worker_threads": 20,
            "keep_alive_timeout_seconds": 2, "request_timeout_seconds": 4,
            "read_connections": 0})",
        "/etc", env);
    EXPECT_EQ(hardened.allowed_hosts,
              (std::vector<std::string>{"api.example.org", "10.0.0.2:8790", "[fd00::1]:8790"}));
    EXPECT_EQ(hardened.rate_limits.poll.per_minute, 60);
    EXPECT_EQ(hardened.rate_limits.poll.burst, 5);
    EXPECT_EQ(hardened.rate_limits.sign_in_start.per_minute, RateLimits{}.sign_in_start.per_minute);
    EXPECT_EQ(hardened.refresh_grace, std::chrono::seconds(0));
    EXPECT_EQ(hardened.max_connections, 300u);
    EXPECT_EQ(hardened.keep_alive_timeout, std::chrono::seconds(2));
    EXPECT_EQ(hardened.request_timeout, std::chrono::seconds(4));
    EXPECT_EQ(hardened.read_connections, 0u);

    const auto config = parse_config(
        R"({"google": {"client_id": "c", "jwks": "keys/jwks.json"}, "rates_file": "/r.csv",
            "public_base_url": "https://api.example/"})",
        "/etc/dovrik", env);
    EXPECT_EQ(config.google.jwks, "/etc/dovrik/keys/jwks.json");
    EXPECT_EQ(config.rates_file, "/r.csv");
    EXPECT_EQ(config.base_url(), "https://api.example");

    // Only a configuration that asks for it reaches out to the bank.
    EXPECT_FALSE(ServerConfig{}.rates_fetch.enabled);
    EXPECT_FALSE(parse_config("{}", "/etc", env).rates_fetch.enabled);
    const auto fetching = parse_config(
        R"({"rates_fetch": {"enabled": true, "url": "http://127.0.0.1:9/daily.xml",
            "daily_at_utc": "06:05"}})",
        "/etc", env);
    EXPECT_TRUE(fetching.rates_fetch.enabled);
    EXPECT_EQ(fetching.rates_fetch.url, "http://127.0.0.1:9/daily.xml");
    EXPECT_EQ(fetching.rates_fetch.daily_at_utc, std::chrono::minutes(6 * 60 + 5));
}

TEST(Text, Utf8Validation) {
    EXPECT_TRUE(is_valid_utf8("plain"));
    EXPECT_TRUE(is_valid_utf8("Żółć Анна 🙂"));
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF5\x80\x80\x80", "\xFF"}) {
        EXPECT_FALSE(is_valid_utf8(bad)) << bad;
    }
}

TEST(Text, IsoTimesAreUtcWithMilliseconds) {
    EXPECT_EQ(iso_utc(from_unix_seconds(0)), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(iso_utc(from_unix_seconds(1714557600) + std::chrono::milliseconds(42)),
              "2024-05-01T10:00:00.042Z");
}

TEST(Text, ShapeChecks) {
    struct Case {
        bool (*check)(std::string_view);
        const char* text;
        bool valid;
    };
    const std::vector<Case> cases = {
        {is_calendar_date, "2024-02-29", true},
        {is_calendar_date, "2023-02-29", false},
        {is_calendar_date, "2024-04-31", false},
        {is_calendar_date, "2024-1-01", false},
        {is_calendar_date, "2024-00-10", false},
        {is_clock_time, "00:00", true},
        {is_clock_time, "23:59", true},
        {is_clock_time, "24:00", false},
        {is_clock_time, "7:30", false},
        {is_clock_time, "07:3a", false},
        {is_zone_name, "UTC", true},
        {is_zone_name, "Europe/Warsaw", true},
        {is_zone_name, "America/Argentina/Buenos_Aires", true},
        {is_zone_name, "Etc/GMT+3", true},
        {is_zone_name, "../etc/passwd", false},
        {is_zone_name, "Europe//Warsaw", false},
        {is_zone_name, "Europe/", false},
        {is_zone_name, "", false},
        {is_positive_decimal, "0.0001", true},
        {is_positive_decimal, "91.5", true},
        {is_positive_decimal, "0.000", false},
        {is_positive_decimal, "1.", false},
        {is_positive_decimal, ".5", false},
        {is_positive_decimal, "-1", false},
        {is_positive_decimal, "1e3", false},
        {is_country_code, "PL", true},
        {is_country_code, "pl", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.check(c.text), c.valid) << c.text;
}

TEST(RatesFile, ParsesRowsAndNamesTheFirstBadLine) {
    const auto table = parse_rates_csv(
        "date,quote,rate\r\n2024-01-02, EUR ,0.91\n\n# note\n2024-01-02,EUR,0.92\n");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.at({"2024-01-02", "EUR"}), "0.92");

    const std::vector<std::pair<const char*, const char*>> bad = {
        {"2024-01-02,EUR", "line 1"},
        {"2024-01-02,EUR,0.9,extra", "line 1"},
        {"date,quote,rate\n2024-02-30,EUR,0.9", "line 2"},
        {"2024-01-02,GBP,0.8", "line 1"},
        {"2024-01-02,EUR,0", "line 1"},
        {"2024-01-02,EUR,-1", "line 1"},
        {"2024-01-02,EUR,1e3", "line 1"},
        // Before the currency's present unit: old roubles, zlotys of 1990, no euro yet.
        {"1900-01-01,RUB,0.001", "RUB rates begin on 1998-01-01"},
        {"date,quote,rate\n2016-07-01,BYN,2.0\n2016-06-30,BYN,20000", "line 3"},
        {"1994-12-31,PLN,24000", "line 1"},
        {"1998-12-31,EUR,0.85", "line 1"},
    };
    for (const auto& [text, where] : bad) {
        SCOPED_TRACE(text);
        try {
            parse_rates_csv(text);
            ADD_FAILURE() << "accepted";
        } catch (const DataFileError& e) {
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        }
    }
}

TEST(RatesFile, TheAnswerIsBuiltOnceForEachChangeOfTheRates) {
    TempDir dir;
    const auto file = dir.path() / "rates.csv";
    std::ofstream(file) << "2024-05-01,EUR,0.93\n2024-05-01,RUB,91.5\n2024-05-02,EUR,0.94\n";
    FxRates rates(file);
    const auto first = rates.answer();
    EXPECT_EQ(rates.answer(), first) << "rebuilt for a second request";
    EXPECT_EQ(first->entries_from("2024-05-02"),
              R"({"date":"2024-05-02","quote":"EUR","rate":"0.94"})");
    EXPECT_EQ(first->entries_from("1970-01-01"), first->entries_from(""));
    EXPECT_EQ(first->entries_from("2024-05-03"), "");

    std::ofstream(file, std::ios::trunc) << "2024-06-01,PLN,4.01\n";
    std::filesystem::last_write_time(
        file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
    const auto second = rates.answer();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->entries_from(""), R"({"date":"2024-06-01","quote":"PLN","rate":"4.01"})");
    EXPECT_EQ(rates.answer(), second);
}

TEST(Storage, TheSqliteSchemaIsVersionedAndInWalMode) {
    TempDir dir;
    const auto file = dir.path() / "server.db";
    { SqliteDatabase db(file, 1); }
    {
        SqliteDatabase reopened(file, 0);  // a second start applies nothing twice
        reopened.read([](DbSession& s) {
            auto version = s.query("PRAGMA user_version");
            ASSERT_TRUE(version.next());
            EXPECT_EQ(version->column_int64(0), Database::kSchemaVersion);
            auto mode = s.query("PRAGMA journal_mode");
            ASSERT_TRUE(mode.next());
            EXPECT_EQ(mode->column_text(0), "wal");
        });
    }
    {
        auto raw = sqlite::Connection::open(file, SQLITE_OPEN_READWRITE);
        raw.exec("PRAGMA user_version = 99");
    }
    EXPECT_THROW(SqliteDatabase(file, 0), sqlite::Error);
}

TEST(Storage, ThePostgresSchemaIsVersionedAndAppliedOnceByInstancesStartedTogether) {
    const auto url = test_postgres_url();
    if (!url) GTEST_SKIP() << "needs DOVRIK_TEST_POSTGRES_URL";
    TestSchema schema(*url);
    std::vector<std::thread> instances;
    std::atomic<int> failed = 0;
    for (int i = 0; i < 4; ++i) {
        instances.emplace_back([&] {
            try {
                PgDatabase db(schema.url(), 1);
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
                ++failed;
            }
        });
    }
    for (auto& instance : instances) instance.join();
    EXPECT_EQ(failed, 0);
    PgDatabase db(schema.url(), 1);
    db.read([](DbSession& s) {
        auto version = s.query("SELECT version FROM schema_version");
        ASSERT_TRUE(version.next());
        EXPECT_EQ(version->column_int64(0), Database::kSchemaVersion);
        EXPECT_FALSE(version.next());
    });
    db.write([](DbSession& tx) { tx.run("UPDATE schema_version SET version = 99"); });
    EXPECT_THROW(PgDatabase(schema.url(), 1), std::runtime_error);
}

TEST(Storage, AnUnreachablePostgresIsReportedWithoutItsPassword) {
    // Port 1 on loopback: nothing listens there.
    try {
        PgDatabase db("postgresql://dovrik:s3cret@127.0.0.1:1/dovrik?connect_timeout=2", 1);
        ADD_FAILURE() << "connected";
    } catch (const DatabaseUnavailable& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("127.0.0.1:1"), std::string::npos) << message;
        EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
    }
}

TEST(Storage, AFailedSchemaStepLeavesTheSchemaAsItWas) {
    TempDir dir;
    TestDatabase test(dir.path());
    const bool postgres = test.schema != nullptr;
    // Back to the step before the last, with a table in the way of the last step's second table.
    test.db->write([&](DbSession& tx) {
        tx.run("DROP TABLE ai_usage");
        tx.run("DROP TABLE leases");
        tx.run("CREATE TABLE leases (something_else TEXT)");
        tx.run(postgres ? "UPDATE schema_version SET version = 3" : "PRAGMA user_version = 3");
    });
    test.db.reset();
    ServerConfig config;
    config.data_dir = dir.path();
    if (postgres) config.database_url = test.schema->url();
    EXPECT_ANY_THROW(open_database(config));
    // Read without the server's start-up: the step's first table was taken back with it.
    const auto names = [&] {
        std::vector<std::string> found;
        if (postgres) {
            auto connection = pg::Connection::open(config.database_url);
            auto rows = connection.exec(
                "SELECT table_name FROM information_schema.tables WHERE table_schema = "
                "current_schema() AND table_name IN ('ai_usage', 'leases') UNION ALL "
                "SELECT version::text FROM schema_version");
            for (int i = 0; i < PQntuples(rows.get()); ++i)
                found.emplace_back(PQgetvalue(rows.get(), i, 0));
        } else {
            auto connection =
                sqlite::Connection::open(config.database_file(), SQLITE_OPEN_READONLY);
            auto rows = connection.prepare(
                "SELECT name FROM sqlite_schema WHERE name IN ('ai_usage', 'leases') UNION ALL "
                "SELECT user_version FROM pragma_user_version");
            while (rows.step() == sqlite::Statement::Step::Row) {
                found.emplace_back(rows.column_text(0));
            }
        }
        return found;
    }();
    EXPECT_EQ(names, (std::vector<std::string>{"leases", "3"}));
}

TEST(Config, TheDatabaseIsAPostgresAddressOrASqliteFile) {
    const auto database = [](const char* text) {
        const auto config =
            parse_config(text, "/etc/dovrik", environment({{"HOME", "/home/anna"}}));
        return config.database_url;
    };
    EXPECT_EQ(database("{}"), "");
    EXPECT_EQ(database(R"({"database": {"url": "postgresql://dovrik@db:5432/dovrik"}})"),
              "postgresql://dovrik@db:5432/dovrik");
    EXPECT_EQ(database(R"({"database": {"url": "data/server.db"}})"), "/etc/dovrik/data/server.db");
    EXPECT_THROW(database(R"({"database": {"url": "x", "user": "y"}})"), ConfigError);
    EXPECT_EQ(
        pg::redacted_url("postgresql://dovrik:s3cret@db/dovrik?password=other&sslmode=require"),
        "postgresql://dovrik:***@db/dovrik?password=***&sslmode=require");
}

TEST(Storage, PlaceholdersAreNumberedOutsideQuotedText) {
    int count = 0;
    EXPECT_EQ(pg::numbered_placeholders("SELECT '?', \"a?\" FROM t WHERE x = ? AND y = ?", count),
              "SELECT '?', \"a?\" FROM t WHERE x = $1 AND y = $2");
    EXPECT_EQ(count, 2);
}

TEST(Storage, AFailedWriteLeavesNothingBehind) {
    TempDir dir;
    TestDatabase test(dir.path());
    Database& db = *test.db;
    EXPECT_THROW(db.write([](DbSession& tx) {
        tx.run("INSERT INTO accounts (account_key, consented_at, created_at) VALUES ('k', 0, 0)");
        throw std::runtime_error("boom");
    }),
                 std::runtime_error);
    const auto count = db.read([](DbSession& s) {
        auto q = s.query("SELECT count(*) FROM accounts");
        q.next();
        return q->column_int64(0);
    });
    EXPECT_EQ(count, 0);
}

TEST(Storage, WritesCommittedTogetherStillFailAlone) {
    // Concurrent writes share transactions; a failing one must take back only its own changes.
    TempDir dir;
    TestDatabase test(dir.path());
    Database& db = *test.db;
    std::atomic<int> failed = 0;
    std::atomic<int> wrong_results = 0;
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const std::string key = std::to_string(t) + "-" + std::to_string(i);
                try {
                    const auto id = db.write([&](DbSession& tx) {
                        auto insert = tx.query(
                            "INSERT INTO accounts (account_key, consented_at, created_at) "
                            "VALUES (?, 0, 0) RETURNING id");
                        insert->bind_text(1, key);
                        insert.next();
                        const auto inserted = insert->column_int64(0);
                        if (i % 5 == 0) throw std::runtime_error("refused");
                        return inserted;
                    });
                    if (id <= 0) ++wrong_results;
                } catch (const std::runtime_error&) {
                    ++failed;
                }
            }
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(failed, 8 * 10);
    EXPECT_EQ(wrong_results, 0);
    const auto keys = db.read([](DbSession& s) {
        std::pair<std::int64_t, std::int64_t> found{0, 0};
        auto q = s.query("SELECT account_key FROM accounts");
        while (q.next()) {
            const std::string key(q->column_text(0));
            ++found.first;
            if (std::stoi(key.substr(key.find('-') + 1)) % 5 == 0) ++found.second;
        }
        return found;
    });
    EXPECT_EQ(keys.first, 8 * 40);
    EXPECT_EQ(keys.second, 0);
}

}  // namespace
}  // namespace dovrik::server::testing
