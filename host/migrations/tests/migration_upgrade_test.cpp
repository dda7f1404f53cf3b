// User data written under older versions of the schema survives every later upgrade.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "migrated_database.hpp"

namespace dovrik::migrations_test {
namespace {

using nlohmann::json;

// Replays a history of user rows, each batch using only the columns that existed at its version,
// and after every upgrade step checks that each earlier row is still present with the same values;
// at the end, it checks that columns added later read their defaults. The test migrates to an
// era's version, inserts that era's rows with kThen bound to ?1, snapshots every table, migrates
// to the next era's version and looks up each snapshotted row. A second test writes activity rows
// at each version before 0009 and checks that they come through its rebuild unchanged and that a
// custom workout's type cannot be cleared afterwards.
constexpr const char* kThen = "2026-01-05T08:30:00.000Z";

// Rows a user could have written right after reaching `version`, using only the columns that
// existed then.
struct Era {
    // The version the database reaches before `rows` run; the test upgrades from one era's version
    // to the next one's, so eras are listed in rising order.
    int version;
    // Statements containing ?1 get kThen bound; the others run with no parameters.
    std::vector<std::string> rows;
};

const std::vector<Era>& history() {
    // Versions with no era of their own (4, 5, 9, 11 and others) add no rows; their scripts run
    // during the upgrade from the era before, so going from 3 to 6 passes through 4 and 5 with the
    // version 3 rows in place. Later rows point at earlier ones, such as g1, p1, def-cat-1 and b1,
    // so the foreign-key check after each step covers references across eras.
    static const std::vector<Era> eras{
        {1, {"INSERT INTO settings VALUES ('calendar.view', '\"month\"')"}},
        {2,
         {"INSERT INTO goals (id, level, title, area, metric_unit, target_value, created_at, "
          "updated_at) VALUES ('g1', 'year', 'Пробежать 1000 км за год', 'health', 'км', 1000, "
          "?1, ?1)",
          "INSERT INTO goals (id, parent_id, level, title, area, status, status_reason, "
          "created_at, updated_at, deleted_at) VALUES ('g2', 'g1', 'month', 'Бегать 100 км', "
          "'health', 'dropped', 'травма', ?1, ?1, ?1)",
          "INSERT INTO goal_progress_log VALUES ('g1', '2026-01-05', 12.5)"}},
        {3,
         {"INSERT INTO health_profile VALUES (1, 'f', 1990, 168.5, 1.375, NULL)",
          "INSERT INTO health_weight VALUES ('w1', '2026-01-05', 61.2, ?1, ?1)",
          "INSERT INTO health_products (id, source, name, name_search, kcal_100, protein_100, "
          "uses, created_at, updated_at) VALUES ('p1', 'user', 'Сырок глазированный', "
          "'сырок глазированный', 407, 8.5, 3, ?1, ?1)",
          "INSERT INTO health_dishes (id, name, name_search, total_g, uses, created_at, "
          "updated_at) VALUES ('dish1', 'Завтрак', 'завтрак', 300, 1, ?1, ?1)",
          "INSERT INTO health_dish_items VALUES ('dish1', 'p1', 45)",
          "INSERT INTO health_food (id, date, meal, product_id, dish_id, title, grams, kcal, "
          "protein, created_at, updated_at) VALUES ('f1', '2026-01-05', 'breakfast', 'p1', "
          "NULL, 'Сырок', 45, 183, 3.8, ?1, ?1)",
          "INSERT INTO health_activity (id, date, type, distance_m, duration_sec, kcal, note, "
          "created_at, updated_at) VALUES ('a1', '2026-01-05', 'run', 5000, 1800, 350, "
          "'парк', ?1, ?1)",
          "INSERT INTO health_activity (id, date, type, distance_m, duration_sec, steps, "
          "created_at, updated_at, deleted_at) VALUES ('a2', '2026-01-04', 'walk', 3200, "
          "NULL, 4100, ?1, ?1, ?1)",
          "INSERT INTO health_activity (id, date, type, distance_m, duration_sec, swim_style, "
          "kcal, kcal_manual, created_at, updated_at) VALUES ('a3', '2026-01-03', 'swim', "
          "1000, 2400, 'breaststroke', 300, 1, ?1, ?1)"}},
        {6,
         {"INSERT INTO fin_categories (id, kind, name, icon, sort, created_at, updated_at) "
          "VALUES ('def-cat-1', 'expense', 'Продукты', 'shopping-cart', 1, ?1, ?1)",
          "INSERT INTO fin_categories (id, kind, parent_id, name, sort, created_at, updated_at) "
          "VALUES ('cat-sub', 'expense', 'def-cat-1', 'Фрукты', 999, ?1, ?1)",
          "INSERT INTO fin_accounts (id, name, currency, created_at, updated_at) VALUES "
          "('def-acc-main', 'Основной', 'RUB', ?1, ?1)",
          "INSERT INTO fin_transactions (id, kind, amount_minor, currency, date, category_id, "
          "account_id, comment, origin, origin_ref, created_at, updated_at) VALUES ('tx1', "
          "'expense', 123450, 'RUB', '2026-01-05', 'cat-sub', 'def-acc-main', 'рынок', 'bot', "
          "'inbox-1', ?1, ?1)",
          "INSERT INTO fx_rates VALUES ('2026-01-05', 'USD', 'RUB', '78.123456')",
          "INSERT INTO fin_budgets VALUES ('def-cat-1', '2026-01', 3000000, 'RUB')"}},
        {7,
         {"INSERT INTO calendars (id, name, color, created_at, updated_at) VALUES "
          "('def-cal-personal', 'Личный', '#4338ca', ?1, ?1)",
          "INSERT INTO calendar_events (id, calendar_id, title, start_utc, end_utc, tz, rrule, "
          "exdates, reminders, goal_id, goal_weight, created_at, updated_at) VALUES ('ev1', "
          "'def-cal-personal', 'Пробежка', '2026-01-05T06:00:00.000Z', "
          "'2026-01-05T07:00:00.000Z', 'Europe/Moscow', 'FREQ=WEEKLY;BYDAY=MO', "
          "'[\"2026-01-12T06:00:00.000Z\"]', '[10]', 'g1', 2, ?1, ?1)",
          "INSERT INTO calendar_events (id, calendar_id, title, start_date, "
          "recurring_parent_id, original_start, created_at, updated_at) VALUES ('ev2', "
          "'def-cal-personal', 'Отдых', '2026-01-19', 'ev1', '2026-01-19T06:00:00.000Z', ?1, "
          "?1)",
          "INSERT INTO event_done VALUES ('ev1', '2026-01-05T06:00:00.000Z', ?1)"}},
        {8,
         {"INSERT INTO diary_entries (id, date, text, mood, emotions, created_at, updated_at) "
          "VALUES ('de1', '2026-01-05', 'Хороший день', 4, '[\"радость\"]', ?1, ?1)"}},
        {10,
         {"INSERT INTO tasks (id, title, due_date, due_time, priority, goal_id, created_at, "
          "updated_at) VALUES ('t1', 'Купить кроссовки', '2026-01-06', '18:00', 2, 'g1', ?1, "
          "?1)"}},
        {12,
         {"INSERT INTO businesses (id, title, currency, created_at, updated_at) VALUES ('b1', "
          "'Кофейня', 'PLN', ?1, ?1)",
          "INSERT INTO business_cost_categories (id, business_id, name, created_at, updated_at) "
          "VALUES ('bc1', 'b1', 'Аренда', ?1, ?1)",
          "INSERT INTO business_records (id, business_id, month, kind, amount_minor, "
          "category_id, created_at, updated_at) VALUES ('br1', 'b1', '2026-01', 'cost', 500000, "
          "'bc1', ?1, ?1)",
          "INSERT INTO journal_entries (id, owner_type, owner_id, date, text, tags, created_at, "
          "updated_at) VALUES ('je1', 'business', 'b1', '2026-01-05', 'Новое меню', "
          "'[\"меню\"]', ?1, ?1)",
          "INSERT INTO support_chats (id, title, created_at, updated_at) VALUES ('ch1', "
          "'Работа', ?1, ?1)",
          "INSERT INTO support_messages (id, chat_id, role, text, crisis, created_at) VALUES "
          "('m1', 'ch1', 'user', 'Устал', 0, ?1)"}},
        {14,
         {"INSERT INTO sync_state VALUES ('device_id', 'b3c1f0e2-0000-4000-8000-000000000001')",
          "INSERT INTO sync_rows VALUES ('goals', '[\"g1\"]', ?1, 1)"}},
        {15,
         {"INSERT INTO health_labs (id, date, panel, indicator, value, unit, ref_low, ref_high, "
          "created_at, updated_at) VALUES ('l1', '2026-01-05', 'ОАК', 'Гемоглобин', '135', "
          "'г/л', 120, 160, ?1, ?1)",
          "INSERT INTO health_visits (id, date, doctor, created_at, updated_at) VALUES ('v1', "
          "'2026-01-05', 'Терапевт', ?1, ?1)",
          "INSERT INTO health_meds (id, name, times, start_date, remind, created_at, "
          "updated_at) VALUES ('med1', 'Витамин D', '[\"09:00\"]', '2026-01-01', 1, ?1, ?1)",
          "INSERT INTO health_med_log VALUES ('med1', '2026-01-05', '09:00', ?1)"}},
        {16,
         {"INSERT INTO health_files (id, owner, date, name, mime, size, data, created_at, "
          "updated_at) VALUES ('hf1', 'lab', '2026-01-05', 'oak.pdf', 'application/pdf', 3, "
          "'AAEC', ?1, ?1)"}},
        {17,
         {"INSERT INTO journal_notes (id, journal_id, date, text, about, created_at, "
          "updated_at) VALUES ('jn1', 'def-journal-travel', '2026-01-05', 'Казань', 'Казань', "
          "?1, ?1)"}},
        {18,
         {"INSERT INTO habits (id, title, schedule_type, schedule_json, goal_id, created_at, "
          "updated_at) VALUES ('h1', 'Зарядка', 'weekdays', '[1,3,5]', 'g1', ?1, ?1)",
          "INSERT INTO habit_checks VALUES ('h1', '2026-01-05', 1, ?1)"}},
        {19,
         {"INSERT INTO weekly_reviews (id, week_start, wins, created_at, updated_at) VALUES "
          "('wr1', '2026-01-05', 'Пробежал 20 км', ?1, ?1)"}},
        {20,
         {"INSERT INTO goal_milestones (id, goal_id, title, created_at, updated_at) VALUES "
          "('ms1', 'g1', 'Первые 100 км', ?1, ?1)",
          "INSERT INTO goal_values (id, goal_id, date, value, created_at, updated_at) VALUES "
          "('gv1', 'g1', '2026-01-05', 5, ?1, ?1)"}},
        {21,
         {"INSERT INTO fin_recurring (id, kind, title, amount_minor, currency, category_id, "
          "anchor_date, next_date, created_at, updated_at) VALUES ('r1', 'expense', 'Аренда', "
          "4000000, 'RUB', 'def-cat-1', '2026-01-10', '2026-02-10', ?1, ?1)",
          "INSERT INTO fin_rules (id, pattern, category_id, created_at, updated_at) VALUES "
          "('fr1', 'ПЯТЕРОЧКА', 'def-cat-1', ?1, ?1)"}},
        {23,
         {"INSERT INTO business_experiments (id, business_id, hypothesis, created_at, "
          "updated_at) VALUES ('ex1', 'b1', 'Доставка удвоит выручку', ?1, ?1)"}},
    };
    return eras;
}

// Every row of every table, over the columns the table has now.
std::map<std::string, json> snapshot(MigratedDatabase& db) {
    std::map<std::string, json> tables;
    for (const auto& row : db.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                   "name NOT LIKE 'sqlite_%'")) {
        const auto table = row[0].get<std::string>();
        std::string columns;
        // Records the column list as it is now, so the check after the upgrade selects only these
        // columns and ignores any the upgrade adds.
        for (const auto& column : db.rows("SELECT name FROM pragma_table_info(?)", {table})) {
            // Joins the names with ", ", giving for example "id, level, title" for use directly in
            // a SELECT.
            columns += (columns.empty() ? "" : ", ") + column[0].get<std::string>();
        }
        // Table and column names cannot be bound as SQL parameters, so they are spliced into the
        // text; they come from the database's own catalog.
        tables[table] = {{"columns", columns},
                         {"rows", db.rows("SELECT " + columns + " FROM " + table)}};
    }
    return tables;
}

// Each row seen before an upgrade is still there afterwards with the same values.
void expect_rows_kept(MigratedDatabase& db, const std::map<std::string, json>& before) {
    for (const auto& [table, data] : before) {
        // Re-reads the table with the column list from before the upgrade; a column dropped or
        // renamed by the upgrade makes this query fail instead of comparing.
        const auto after =
            db.rows("SELECT " + data["columns"].get<std::string>() + " FROM " + table);
        // Rows are matched by whole-row equality anywhere in the result, so new rows and a
        // different order pass, but any changed value counts as a lost row.
        for (const auto& row : data["rows"]) {
            EXPECT_NE(std::find(after.begin(), after.end(), row), after.end())
                << table << " lost " << row.dump();
        }
    }
}

TEST(MigrationUpgrade, RowsFromEveryOlderVersionSurviveEachUpgrade) {
    MigratedDatabase db;
    const auto& eras = history();
    for (std::size_t i = 0; i < eras.size(); ++i) {
        // The upgrade target is the following era's version, or kCurrentVersion after the last
        // era; at the version 3 era, next is 6.
        const int next = i + 1 < eras.size() ? eras[i + 1].version : kCurrentVersion;
        // The same database carries over between iterations, so each era's rows sit on top of all
        // earlier ones; after the first era, the previous iteration has already upgraded to
        // exactly this version.
        db.migrate_to(eras[i].version);
        for (const auto& sql : eras[i].rows) {
            SCOPED_TRACE(sql);
            // Statements with ?1 get kThen as their single parameter, and the rest get an empty
            // array; the version 1 settings row, for example, has no placeholder.
            db.run(sql, sql.find("?1") == std::string::npos ? json::array() : json{kThen});
        }
        // Taken after this era's inserts, so the snapshot covers rows from every era so far.
        const auto before = snapshot(db);
        SCOPED_TRACE("upgrade from " + std::to_string(eras[i].version) + " to " +
                     std::to_string(next));
        db.migrate_to(next);
        expect_rows_kept(db, before);
        // Checked after every step, so a step that rebuilds or renames a table and leaves older
        // rows pointing nowhere is caught at that step.
        EXPECT_EQ(db.rows("PRAGMA foreign_key_check"), json::array());
    }
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");

    // Columns added after a row was written read their defaults.
    EXPECT_EQ(db.rows("SELECT id, goal_type FROM goals ORDER BY id"),
              json::parse(R"([["g1", "classic"], ["g2", "classic"]])"));
    // a1, a2 and a3 were written at version 3, so both later columns read NULL in all three rows.
    EXPECT_EQ(db.rows("SELECT custom_type_id, origin_ref FROM health_activity"),
              json::parse("[[null, null], [null, null], [null, null]]"));
    // p1, written at version 3, must read NULL for fdc_id and 0 for approx.
    EXPECT_EQ(db.rows("SELECT fdc_id, approx FROM health_products WHERE id = 'p1'"),
              json::parse("[[null, 0]]"));
    // db.value returns JSON null for SQL NULL, hence the comparison with nullptr.
    EXPECT_EQ(db.value("SELECT origin_ref FROM health_food"), nullptr);
    EXPECT_EQ(db.rows("SELECT google_primary, synced_at FROM calendars"),
              json::parse("[[0, null]]"));
    EXPECT_EQ(db.rows("SELECT gsync_dirty, gsync_error FROM calendar_events"),
              json::parse("[[0, null], [0, null]]"));
    // The default is the JSON text "[]", stored as a string, not NULL.
    EXPECT_EQ(db.value("SELECT tags FROM diary_entries"), "[]");
    EXPECT_EQ(db.value("SELECT area FROM tasks"), nullptr);
    EXPECT_EQ(db.value("SELECT journal_id FROM support_chats"), nullptr);
    EXPECT_EQ(db.rows("SELECT kill_criteria, kill_date FROM businesses"),
              json::parse("[[null, null]]"));
    // Finance rows existed before 0024, so the totals stay in roubles.
    EXPECT_EQ(db.value("SELECT value FROM settings WHERE key = 'finance.main_currency'"),
              "\"RUB\"");
}

// 0009 rebuilds the activity log; whatever version it starts from, nothing is lost and the
// new rule (own types exactly for custom workouts) holds afterwards.
TEST(MigrationUpgrade, ActivityRebuildKeepsRowsFromEveryEarlierVersion) {
    // Names only columns that exist at every version from 3 to 8, so one statement serves every
    // starting version.
    const std::string insert =
        "INSERT INTO health_activity (id, date, type, distance_m, duration_sec, steps, "
        "swim_style, intensity, kcal, kcal_manual, note, created_at, updated_at, deleted_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Covers a plain run, a soft-deleted swim with manual kcal, a swim style and an intensity, and
    // a walk with steps and no duration; the NULLs check that missing values survive the copy as
    // NULL.
    const json rows = json::parse(R"([
        ["a1", "2026-01-05", "run", 10000, 3000, null, null, null, 720, 0, "Утро",
         "2026-01-05T07:00:00.000Z", "2026-01-05T07:00:00.000Z", null],
        ["a2", "2026-01-06", "swim", 1500, 2700, null, "freestyle_moderate", "x", 400, 1, null,
         "2026-01-06T07:00:00.000Z", "2026-01-06T08:00:00.000Z", "2026-01-07T07:00:00.000Z"],
        ["a3", "2026-01-07", "walk", 4150, null, 6000, null, null, null, 0, null,
         "2026-01-07T07:00:00.000Z", "2026-01-07T07:00:00.000Z", null]])");
    // Starts at 3, the first version where history writes health_activity, and stops before 9,
    // because starting at 9 or later would skip the rebuild.
    for (int version = 3; version < 9; ++version) {
        SCOPED_TRACE("written at version " + std::to_string(version));
        MigratedDatabase db;
        db.migrate_to(version);
        // Each JSON row binds positionally to the 14 placeholders.
        for (const auto& row : rows) db.run(insert, row);

        db.migrate_to(kCurrentVersion);
        // Comparing all 14 columns in id order against the input proves an exact copy, including
        // NULLs and the deleted_at timestamp.
        EXPECT_EQ(db.rows("SELECT id, date, type, distance_m, duration_sec, steps, swim_style, "
                          "intensity, kcal, kcal_manual, note, created_at, updated_at, "
                          "deleted_at FROM health_activity ORDER BY id"),
                  rows);
        // No old row may pick up a custom type or an origin reference from the rebuild.
        EXPECT_EQ(db.value("SELECT count(*) FROM health_activity WHERE custom_type_id IS NOT "
                           "NULL OR origin_ref IS NOT NULL"),
                  0);
        // A 'custom' row with custom_type_id set is accepted after the rebuild.
        db.run(
            "INSERT INTO health_activity (id, date, type, custom_type_id, duration_sec, "
            "origin_ref, created_at, updated_at) VALUES ('a4', '2026-01-08', 'custom', "
            "'at-yoga', 3600, 'inbox-3', ?1, ?1)",
            {kThen});
        // Clearing custom_type_id on a 'custom' row must be rejected by the database; db.run
        // reports the rejection as sqlite::Error.
        EXPECT_THROW(db.run("UPDATE health_activity SET custom_type_id = NULL WHERE id = 'a4'"),
                     sqlite::Error);
        // Run in every round, so the new row a4 and the copied rows leave no dangling reference.
        EXPECT_EQ(db.rows("PRAGMA foreign_key_check"), json::array());
    }
}

}  // namespace
}  // namespace dovrik::migrations_test
