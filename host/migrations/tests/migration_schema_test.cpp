// The schema that the 24 migration scripts build, checked against the tables, columns, keys and
// indexes that the domain data models name (kept once in expected_schema.json), for a new
// database and for an upgrade from every older version.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "migrated_database.hpp"

namespace dovrik::migrations_test {
namespace {

using nlohmann::json;
using Names = std::vector<std::string>;

const json& expected_schema() {
    static const json schema = read_json_file(DOVRIK_EXPECTED_SCHEMA);
    return schema;
}

// Converts a JSON array of strings to Names; nlohmann throws if any element is not a string.
Names strings(const json& list) {
    return list.get<Names>();
}

// Takes element `index` of each row of a db.rows result as a string; at() throws on a short row,
// and get<std::string> throws on a NULL or a number.
Names column_of(const json& rows, std::size_t index = 0) {
    Names names;
    for (const auto& row : rows) names.push_back(row.at(index).get<std::string>());
    return names;
}

// Tables, columns in order, primary keys, named indexes and unique constraints that version
// `version` must have.
void expect_schema_at(MigratedDatabase& db, int version) {
    // Every failure below is labelled with this version, so a mismatch inside the upgrade loop
    // shows which starting version broke.
    SCOPED_TRACE("schema version " + std::to_string(version));
    const auto& schema = expected_schema();

    std::map<std::string, Names> expected_columns;
    for (const auto& [table, spec] : schema["tables"].items()) {
        // A table whose "migration" number is above `version` does not exist yet and is left out;
        // a table with migration 17 is expected from version 17 onward.
        if (spec["migration"].get<int>() > version) continue;
        Names columns;
        for (const auto& column : spec["columns"]) {
            const auto name = column.get<std::string>();
            // "added" maps a column to the migration that appended it, and columns not in it date
            // from the table's own migration. If added is {"area": 13}, version 12 expects the
            // JSON column list without area and version 13 expects it with area, in the same
            // order.
            const auto added = spec.value("added", json::object());
            if (!added.contains(name) || added[name].get<int>() <= version) columns.push_back(name);
        }
        expected_columns[table] = columns;
    }

    std::map<std::string, Names> actual_columns;
    // Reads every user table except SQLite's internal sqlite_ ones, with its columns in
    // declaration order (cid), so the map comparison catches extra tables and missing, extra or
    // reordered columns.
    for (const auto& table : column_of(db.rows(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))) {
        actual_columns[table] =
            column_of(db.rows("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table}));
    }
    EXPECT_EQ(actual_columns, expected_columns);

    for (const auto& [table, spec] : schema["tables"].items()) {
        if (spec["migration"].get<int>() > version) continue;
        // pk > 0 ORDER BY pk gives the primary key columns in key order; a table without a primary
        // key yields an empty list, so its spec must list [].
        const auto key = column_of(
            db.rows("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", {table}));
        EXPECT_EQ(key, strings(spec["primary_key"])) << table;
    }

    // Only these four fields are compared, so other fields in an index spec do not affect the
    // result.
    std::map<std::string, json> expected_indexes;
    for (const auto& [name, spec] : schema["indexes"].items()) {
        if (spec["migration"].get<int>() > version) continue;
        expected_indexes[name] = {{"table", spec["table"]},
                                  {"columns", spec["columns"]},
                                  {"unique", spec["unique"]},
                                  {"partial", spec["partial"]}};
    }
    std::map<std::string, json> actual_indexes;
    // origin 'c' keeps indexes made by CREATE INDEX and drops the automatic ones behind PRIMARY
    // KEY and UNIQUE constraints, which are checked separately; matching m.name to il.name ties
    // each index to its own table.
    const auto named = db.rows(
        "SELECT il.name, m.tbl_name, il.\"unique\", il.partial FROM sqlite_master AS m, "
        "pragma_index_list(m.tbl_name) AS il WHERE m.type = 'index' AND m.name = il.name "
        "AND il.origin = 'c'");
    for (const auto& row : named) {
        const auto name = row[0].get<std::string>();
        // SQLite reports unique and partial as 0 or 1, so they are turned into booleans to match
        // the JSON.
        actual_indexes[name] = {
            {"table", row[1]},
            {"columns",
             column_of(db.rows("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {name}))},
            {"unique", row[2].get<int>() == 1},
            {"partial", row[3].get<int>() == 1}};
    }
    EXPECT_EQ(actual_indexes, expected_indexes);

    std::vector<json> expected_unique;
    // Unique constraints have no name in the JSON, so they are compared as [table, columns] pairs.
    for (const auto& spec : schema["unique_constraints"]) {
        if (spec["migration"].get<int>() <= version) {
            expected_unique.push_back({spec["table"], spec["columns"]});
        }
    }
    std::vector<json> actual_unique;
    for (const auto& row :
         db.rows("SELECT m.name, il.name FROM sqlite_master AS m, pragma_index_list(m.name) AS il "
                 "WHERE m.type = 'table' AND il.origin = 'u' ORDER BY m.name, il.name")) {
        actual_unique.push_back(
            {row[0], column_of(db.rows("SELECT name FROM pragma_index_info(?) ORDER BY seqno",
                                       {row[1].get<std::string>()}))});
    }
    // The actual list comes out ordered by table name, so the expected pairs are sorted too; JSON
    // arrays compare by table first.
    std::sort(expected_unique.begin(), expected_unique.end());
    EXPECT_EQ(actual_unique, expected_unique);
}

void expect_consistent(MigratedDatabase& db) {
    // foreign_key_check returns one row per dangling reference and checks existing rows whether or
    // not enforcement is on, so an empty array means every stored reference resolves.
    EXPECT_EQ(db.rows("PRAGMA foreign_key_check"), json::array());
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
}

// Everything a finished migration leaves behind: the schema text and the seeded rows.
json schema_and_seeds(MigratedDatabase& db) {
    return {db.rows("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"),
            db.rows("SELECT * FROM health_products ORDER BY id"),
            db.rows("SELECT * FROM health_activity_types ORDER BY id"),
            db.rows("SELECT * FROM journals ORDER BY id"),
            db.rows("SELECT * FROM settings ORDER BY key")};
}

TEST(MigrationScripts, AreTheTwentyFourNamedSteps) {
    // Compared in order, so a renamed, added, removed or reordered script fails this test.
    const Names expected{"0001_init.sql",
                         "0002_goals.sql",
                         "0003_health.sql",
                         "0004_products_builtin.sql",
                         "0005_products_usda.sql",
                         "0006_finance.sql",
                         "0007_calendar.sql",
                         "0008_diary.sql",
                         "0009_activity_types.sql",
                         "0010_tasks.sql",
                         "0011_gcal_sync.sql",
                         "0012_business_chats.sql",
                         "0013_task_area.sql",
                         "0014_sync.sql",
                         "0015_health_medical.sql",
                         "0016_health_files.sql",
                         "0017_journals.sql",
                         "0018_habits.sql",
                         "0019_weekly_reviews.sql",
                         "0020_goal_types.sql",
                         "0021_fin_recurring_rules.sql",
                         "0022_diary_tags.sql",
                         "0023_business_experiments.sql",
                         "0024_default_currency_usd.sql"};
    Names actual;
    for (const auto& script : migration_scripts()) {
        actual.push_back(script.name);
        // The runner owns the transaction and the version number.
        for (const char* forbidden : {"BEGIN", "COMMIT", "user_version"}) {
            // A plain case-sensitive substring search, so these words anywhere in a script, even
            // inside a comment or a longer identifier, fail it.
            EXPECT_EQ(script.sql.find(forbidden), std::string::npos)
                << script.name << " contains " << forbidden;
        }
    }
    EXPECT_EQ(actual, expected);
}

TEST(MigrationSchema, NewDatabaseHasEveryTableColumnKeyAndIndexOfTheDataModels) {
    MigratedDatabase db;
    db.migrate_to(kCurrentVersion);
    EXPECT_EQ(db.version(), kCurrentVersion);
    expect_schema_at(db, kCurrentVersion);
    expect_consistent(db);
}

TEST(MigrationSchema, OnlyTheDishItemsHaveNoPrimaryKey) {
    // Device sync carries every table with a primary key; the dish items alone are meant to
    // stay on the device.
    MigratedDatabase db;
    db.migrate_to(kCurrentVersion);
    EXPECT_EQ(db.rows("SELECT m.name FROM sqlite_master AS m WHERE m.type = 'table' AND "
                      "m.name NOT LIKE 'sqlite_%' AND NOT EXISTS (SELECT 1 FROM "
                      "pragma_table_info(m.name) WHERE pk > 0)"),
              json::array({json::array({"health_dish_items"})}));
}

TEST(MigrationSchema, EveryOlderVersionUpgradesToTheSameDatabase) {
    MigratedDatabase reference;
    reference.migrate_to(kCurrentVersion);
    // A fresh migration to the current version is the reference that every upgrade must reproduce.
    const auto expected = schema_and_seeds(reference);

    // Each starting version gets its own new database, which is checked against the JSON for that
    // version before the upgrade, so a broken intermediate schema is caught even if later steps
    // repair it.
    for (int version = 1; version < kCurrentVersion; ++version) {
        SCOPED_TRACE("upgrade from version " + std::to_string(version));
        MigratedDatabase db;
        db.migrate_to(version);
        expect_schema_at(db, version);
        expect_consistent(db);

        db.migrate_to(kCurrentVersion);
        EXPECT_EQ(db.version(), kCurrentVersion);
        // Equal schema text and equal rows mean the upgrade path and the fresh path leave
        // identical definitions and seeded data.
        EXPECT_EQ(schema_and_seeds(db), expected);
        expect_consistent(db);
    }
}

}  // namespace
}  // namespace dovrik::migrations_test
