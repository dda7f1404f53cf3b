// Seeded rows, constraints, and the survival of user data across upgrades.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "migrated_database.hpp"

namespace dovrik::migrations_test {
namespace {

using nlohmann::json;

// One timestamp for every created_at and updated_at in the fixtures, bound to ?1, or to ?2 where
// the id takes ?1.
constexpr const char* kNow = "2026-12-01T10:00:00.000Z";

bool is_constraint_error(const sqlite::Error& e) {
    // Extended result codes keep the primary code in the low byte, so CHECK, NOT NULL, UNIQUE and
    // foreign-key failures all count as constraint errors while anything else, such as a syntax
    // error, does not.
    return (e.code() & 0xff) == SQLITE_CONSTRAINT;
}

// The seeds are compared as whole rows, so a changed name, MET value or stamp in a migration shows
// up here.
TEST(MigrationSeeds, ActivityTypesAndBuiltInJournalsHaveFixedRows) {
    MigratedDatabase db;
    db.migrate_to(kCurrentVersion);

    const std::string types_at = "2026-11-22T00:00:00Z";
    json types = json::array();
    // The four built-in activity types in insertion order, compared by rowid; each is unarchived,
    // unused, not deleted and carries one shared seed stamp.
    for (const auto& [id, name, met] : std::vector<std::tuple<std::string, std::string, double>>{
             {"at-gym", "Тренировка в зале", 5.0},
             {"at-home", "Тренировка дома", 5.0},
             {"at-bike", "Велосипед", 7.5},
             {"at-yoga", "Йога", 2.5}}) {
        types.push_back({id, name, met, 0, 0, types_at, types_at, nullptr});
    }
    EXPECT_EQ(db.rows("SELECT id, name, met, archived, uses, created_at, updated_at, deleted_at "
                      "FROM health_activity_types ORDER BY rowid"),
              types);

    const std::string journals_at = "2026-11-28T00:00:00Z";
    json journals = json::array();
    // The three built-in journals, visible and ordered by sort 1 to 3, all with one shared seed
    // stamp.
    for (const auto& [id, kind, title, icon, sort] :
         std::vector<std::tuple<std::string, std::string, std::string, std::string, int>>{
             {"def-journal-relationships", "relationships", "Отношения", "heart", 1},
             {"def-journal-friends", "friends", "Друзья", "users", 2},
             {"def-journal-travel", "travel", "Путешествия", "plane", 3}}) {
        journals.push_back({id, kind, title, icon, 0, sort, journals_at, journals_at, nullptr});
    }
    EXPECT_EQ(db.rows("SELECT id, kind, title, icon, hidden, sort, created_at, updated_at, "
                      "deleted_at FROM journals ORDER BY sort"),
              journals);
}

TEST(MigrationSeeds, NothingElseIsSeeded) {
    // Finance defaults and the default calendar are created by the interface on first use (in
    // the main currency of that moment), and settings only hold what the user stored.
    MigratedDatabase db;
    db.migrate_to(kCurrentVersion);
    // Every listed table must be empty after a full migration; the streamed table name shows which
    // count failed.
    for (const char* table : {"settings", "fin_categories", "fin_accounts", "calendars", "goals",
                              "sync_rows", "sync_state"}) {
        EXPECT_EQ(db.value(std::string("SELECT count(*) FROM ") + table), 0) << table;
    }
}

// The main-currency data step: databases that already hold money or business records keep
// RUB; the others get no row and so read the default, USD.
TEST(MigrationCurrency, MainCurrencyAfterUpgradeTo24) {
    // One upgrade scenario: the statements run at version 23 and the setting expected after the
    // upgrade to 24.
    struct Case {
        const char* name;
        std::vector<std::string> setup;
        json stored;  // null: no row, the default applies
    };
    // The category row comes first in each case that adds a transaction or a budget, since both
    // refer to c1.
    const std::string category =
        "INSERT INTO fin_categories (id, kind, name, created_at, updated_at) "
        "VALUES ('c1', 'expense', 'Продукты', '2026-01-01T00:00:00.000Z', "
        "'2026-01-01T00:00:00.000Z')";
    const std::string transaction =
        "INSERT INTO fin_transactions (id, kind, amount_minor, currency, date, category_id, "
        "created_at, updated_at) VALUES ('t1', 'expense', 150000, 'RUB', '2026-01-02', 'c1', "
        "'2026-01-02T00:00:00.000Z', '2026-01-02T00:00:00.000Z')";
    // Stored values are JSON texts, so RUB is kept as the five characters "RUB" with its quotes; a
    // soft-deleted transaction still counts as money held, and a currency the user already stored
    // wins over the data step.
    const std::vector<Case> cases{
        {"new database", {}, nullptr},
        {"only categories", {category}, nullptr},
        {"a transaction", {category, transaction}, "\"RUB\""},
        {"a soft-deleted transaction",
         {category, transaction,
          "UPDATE fin_transactions SET deleted_at = '2026-01-03T00:00:00.000Z'"},
         "\"RUB\""},
        {"a budget",
         {category, "INSERT INTO fin_budgets VALUES ('c1', '2026-01', 2000000, 'RUB')"},
         "\"RUB\""},
        {"a business",
         {"INSERT INTO businesses (id, title, currency, created_at, updated_at) VALUES ('b1', "
          "'Кофейня', 'RUB', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')"},
         "\"RUB\""},
        {"a currency the user chose",
         {category, transaction,
          "INSERT INTO settings (key, value) VALUES ('finance.main_currency', '\"EUR\"')"},
         "\"EUR\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate database per case, so the rows of one scenario never reach another.
        MigratedDatabase db;
        // Setup runs against the version-23 schema, so only script 24 sees the data it has to
        // judge.
        db.migrate_to(23);
        for (const auto& sql : c.setup) db.run(sql);
        db.migrate_to(kCurrentVersion);
        const auto stored =
            db.rows("SELECT value FROM settings WHERE key = 'finance.main_currency'");
        // No row gives an empty result; a stored value comes back as one row with one column.
        EXPECT_EQ(stored, c.stored.is_null() ? json::array() : json::array({{c.stored}}));
    }
}

// Base rows the constraint cases below refer to.
void add_constraint_fixture(MigratedDatabase& db) {
    // One row per table that the rejected and accepted cases lean on: goal g1, task t1 from bot
    // message inbox-7, category c1, business b1, calendar cal1, one weighing, diary entry d1 from
    // inbox-8 and chat ch1.
    const std::vector<std::string> rows{
        "INSERT INTO goals (id, level, title, area, created_at, updated_at) VALUES ('g1', "
        "'year', 'Пробежать марафон быстрее 4 часов', 'health', ?1, ?1)",
        "INSERT INTO tasks (id, title, origin_ref, created_at, updated_at) VALUES ('t1', "
        "'Позвонить маме', 'inbox-7', ?1, ?1)",
        "INSERT INTO fin_categories (id, kind, name, created_at, updated_at) VALUES ('c1', "
        "'expense', 'Продукты', ?1, ?1)",
        "INSERT INTO businesses (id, title, currency, created_at, updated_at) VALUES ('b1', "
        "'Кофейня', 'RUB', ?1, ?1)",
        "INSERT INTO calendars (id, name, created_at, updated_at) VALUES ('cal1', 'Личный', ?1, "
        "?1)",
        "INSERT INTO health_weight (id, date, kg, created_at, updated_at) VALUES ('w1', "
        "'2026-01-10', 70.5, ?1, ?1)",
        "INSERT INTO diary_entries (id, date, mood, origin, origin_ref, created_at, updated_at) "
        "VALUES ('d1', '2026-01-10', 4, 'bot', 'inbox-8', ?1, ?1)",
        "INSERT INTO support_chats (id, title, created_at, updated_at) VALUES ('ch1', 'Тревога', "
        "?1, ?1)",
    };
    // Each statement uses ?1 for both stamps, so one bound value fills them.
    for (const auto& sql : rows) db.run(sql, {kNow});
}

// All cases share one database, so they run in order against the same fixture rows.
TEST(MigrationConstraints, RejectRowsOutsideTheDataModel) {
    MigratedDatabase db;
    db.migrate_to(kCurrentVersion);
    add_constraint_fixture(db);

    // Each statement must fail with a constraint error. UPDATEs without WHERE hit the single
    // fixture row of their table; the duplicates reuse fixture values such as origin_ref inbox-7
    // and inbox-8 or the weighing day; and the dangling references, such as category c9 beside the
    // real c1, fail only because the connection has foreign keys switched on.
    const std::vector<std::pair<const char*, std::string>> rejected{
        {"goal level",
         "INSERT INTO goals (id, level, title, area, created_at, updated_at) "
         "VALUES ('x', 'week', 'x', 'health', ?1, ?1)"},
        {"goal area",
         "INSERT INTO goals (id, level, title, area, created_at, updated_at) "
         "VALUES ('x', 'year', 'x', 'hobby', ?1, ?1)"},
        {"goal type", "UPDATE goals SET goal_type = 'streak'"},
        {"manual progress above 100", "UPDATE goals SET progress_manual = 100.5"},
        {"goal parent that does not exist", "UPDATE goals SET parent_id = 'missing'"},
        {"task priority", "UPDATE tasks SET priority = 4"},
        {"task time without date", "UPDATE tasks SET due_time = '09:00'"},
        {"task area", "UPDATE tasks SET area = 'hobby'"},
        {"second task from one bot message",
         "INSERT INTO tasks (id, title, origin_ref, created_at, updated_at) VALUES ('x', 'x', "
         "'inbox-7', ?1, ?1)"},
        {"second health profile", "INSERT INTO health_profile (id) VALUES (2)"},
        {"weight of zero", "UPDATE health_weight SET kg = 0"},
        {"second weighing on one day",
         "INSERT INTO health_weight (id, date, kg, created_at, updated_at) VALUES ('x', "
         "'2026-01-10', 71, ?1, ?1)"},
        {"product source",
         "INSERT INTO health_products (id, source, name, name_search, kcal_100) VALUES ('x', "
         "'shop', 'x', 'x', 1)"},
        {"custom workout without its type",
         "INSERT INTO health_activity (id, date, type, created_at, updated_at) VALUES ('x', "
         "'2026-01-10', 'custom', ?1, ?1)"},
        {"run with an own type",
         "INSERT INTO health_activity (id, date, type, custom_type_id, created_at, updated_at) "
         "VALUES ('x', '2026-01-10', 'run', 'at-gym', ?1, ?1)"},
        {"own type that does not exist",
         "INSERT INTO health_activity (id, date, type, custom_type_id, created_at, updated_at) "
         "VALUES ('x', '2026-01-10', 'custom', 'at-none', ?1, ?1)"},
        {"MET above 20", "UPDATE health_activity_types SET met = 21 WHERE id = 'at-gym'"},
        {"transaction amount of zero",
         "INSERT INTO fin_transactions (id, kind, amount_minor, currency, date, category_id, "
         "created_at, updated_at) VALUES ('x', 'expense', 0, 'RUB', '2026-01-10', 'c1', ?1, ?1)"},
        {"transaction origin",
         "INSERT INTO fin_transactions (id, kind, amount_minor, currency, date, category_id, "
         "origin, created_at, updated_at) VALUES ('x', 'expense', 1, 'RUB', '2026-01-10', 'c1', "
         "'import', ?1, ?1)"},
        {"transaction category that does not exist",
         "INSERT INTO fin_transactions (id, kind, amount_minor, currency, date, category_id, "
         "created_at, updated_at) VALUES ('x', 'expense', 1, 'RUB', '2026-01-10', 'c9', ?1, ?1)"},
        {"budget of zero", "INSERT INTO fin_budgets VALUES ('c1', '2026-01', 0, 'RUB')"},
        {"event without a start",
         "INSERT INTO calendar_events (id, calendar_id, title, created_at, updated_at) VALUES "
         "('x', 'cal1', 'x', ?1, ?1)"},
        {"event goal weight",
         "INSERT INTO calendar_events (id, calendar_id, title, start_date, goal_weight, "
         "created_at, updated_at) VALUES ('x', 'cal1', 'x', '2026-01-10', 3, ?1, ?1)"},
        {"business record month",
         "INSERT INTO business_records (id, business_id, month, kind, amount_minor, created_at, "
         "updated_at) VALUES ('x', 'b1', '2026-5', 'revenue', 1, ?1, ?1)"},
        {"experiment decision",
         "INSERT INTO business_experiments (id, business_id, hypothesis, decision, created_at, "
         "updated_at) VALUES ('x', 'b1', 'x', 'maybe', ?1, ?1)"},
        {"diary mood", "UPDATE diary_entries SET mood = 6"},
        {"second diary entry from one bot item",
         "INSERT INTO diary_entries (id, date, origin_ref, created_at, updated_at) VALUES ('x', "
         "'2026-01-11', 'inbox-8', ?1, ?1)"},
        {"journal kind",
         "INSERT INTO journals (id, kind, title, created_at, updated_at) VALUES ('x', 'diary', "
         "'x', ?1, ?1)"},
        {"medication interval",
         "INSERT INTO health_meds (id, name, every_days, start_date, created_at, updated_at) "
         "VALUES ('x', 'x', 0, '2026-01-10', ?1, ?1)"},
        {"file owner",
         "INSERT INTO health_files (id, owner, date, name, mime, size, created_at, updated_at) "
         "VALUES ('x', 'other', '2026-01-10', 'x', 'application/pdf', 1, ?1, ?1)"},
        {"chat message role",
         "INSERT INTO support_messages (id, chat_id, role, text, created_at) VALUES ('x', 'ch1', "
         "'assistant', 'x', ?1)"},
        {"habit schedule",
         "INSERT INTO habits (id, title, schedule_type, created_at, updated_at) VALUES ('x', "
         "'x', 'monthly', ?1, ?1)"},
        {"setting without a value", "INSERT INTO settings (key, value) VALUES ('x', NULL)"},
    };
    for (const auto& [name, sql] : rejected) {
        SCOPED_TRACE(name);
        // Statements without ?1 get no parameters: binding index 1 where the statement has none is
        // an SQLite range error, which would hide the constraint under test.
        const json params = sql.find("?1") == std::string::npos ? json::array() : json{kNow};
        try {
            db.run(sql, params);
            // Reached only if the database took the row, which then stays in place for the later
            // cases.
            ADD_FAILURE() << "accepted";
        } catch (const sqlite::Error& e) {
            // Any other sqlite::Error fails here with its message; exceptions of other types
            // escape and fail the whole test.
            EXPECT_TRUE(is_constraint_error(e)) << e.what();
        }
    }
}

TEST(MigrationConstraints, AcceptWhatTheInterfaceWrites) {
    MigratedDatabase db;
    db.migrate_to(kCurrentVersion);
    add_constraint_fixture(db);

    // References are unique only when present.
    for (const char* id : {"x1", "x2"}) {
        db.run(
            "INSERT INTO fin_transactions (id, kind, amount_minor, currency, date, "
            "category_id, created_at, updated_at) VALUES (?1, 'income', 1, 'USDT', "
            "'2026-01-10', 'c1', ?2, ?2)",
            {id, kNow});
        db.run("INSERT INTO tasks (id, title, created_at, updated_at) VALUES (?1, 'x', ?2, ?2)",
               {id, kNow});
    }
    // A custom workout that names an existing type, the accepted counterpart of the custom-type
    // cases rejected above.
    db.run(
        "INSERT INTO health_activity (id, date, type, custom_type_id, duration_sec, "
        "created_at, updated_at) VALUES ('a1', '2026-01-10', 'custom', 'at-gym', 3600, ?1, ?1)",
        {kNow});

    // A dish's items and a conversation's messages go with their owner.
    db.run("INSERT INTO health_dishes (id, name, name_search) VALUES ('dish', 'Каша', 'каша')");
    // The items point at the built-in products b0001 and b0086, which must exist for the foreign
    // keys to accept them.
    db.run("INSERT INTO health_dish_items VALUES ('dish', 'b0001', 200), ('dish', 'b0086', 10)");
    db.run(
        "INSERT INTO support_messages (id, chat_id, role, text, created_at) VALUES ('m1', "
        "'ch1', 'user', 'Привет', ?1)",
        {kNow});
    // Deleting the owners must take their items and messages along; the two counts below prove the
    // cascade.
    db.run("DELETE FROM health_dishes WHERE id = 'dish'");
    db.run("DELETE FROM support_chats WHERE id = 'ch1'");
    EXPECT_EQ(db.value("SELECT count(*) FROM health_dish_items"), 0);
    EXPECT_EQ(db.value("SELECT count(*) FROM support_messages"), 0);
    // An empty foreign-key check means no row anywhere points at a missing parent after the
    // cascades.
    EXPECT_EQ(db.rows("PRAGMA foreign_key_check"), json::array());
}

}  // namespace
}  // namespace dovrik::migrations_test
