// The built-in product catalogue written by migrations 0004 and 0005.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "migrated_database.hpp"

namespace dovrik::migrations_test {
namespace {

using nlohmann::json;

// Parsed once per process and shared by every test here; the file at DOVRIK_BUILTIN_PRODUCTS is
// the catalogue the migrated table must match.
const json& shared_catalogue() {
    static const json products = read_json_file(DOVRIK_BUILTIN_PRODUCTS);
    return products;
}

TEST(MigrationCatalogue, NewDatabaseHoldsTheSharedCatalogue) {
    MigratedDatabase db;
    db.migrate_to(kCurrentVersion);

    // The two groups below add up to the 161 built-ins: 26 approximate rows carry no fdc_id, and
    // 135 exact ones have a source_ref opening with their own id.
    EXPECT_EQ(db.value("SELECT count(*) FROM health_products WHERE source = 'builtin'"), 161);
    EXPECT_EQ(db.value("SELECT count(*) FROM health_products WHERE approx = 1 AND fdc_id IS NULL"),
              26);
    // The prefix is rebuilt from the row's fdc_id and the rest of source_ref is appended back: for
    // fdc_id 170686 the prefix 'USDA FDC 170686: ' has 17 characters, so substr from 18 gives the
    // remainder, and the whole equals source_ref only when it really starts that way; a NULL
    // fdc_id makes the comparison NULL and the row is not counted.
    EXPECT_EQ(db.value("SELECT count(*) FROM health_products WHERE approx = 0 AND "
                       "source_ref = 'USDA FDC ' || fdc_id || ': ' || substr(source_ref, "
                       "length('USDA FDC ' || fdc_id || ': ') + 1)"),
              135);

    const auto& products = shared_catalogue();
    ASSERT_EQ(products.size(), 161u);
    for (const auto& p : products) {
        SCOPED_TRACE(p["id"].get<std::string>());
        const auto row = db.rows(
            "SELECT source, name, kcal_100, protein_100, fat_100, carbs_100, portion_g, "
            "portion_name, source_ref, fdc_id, approx, uses, archived, created_at, updated_at "
            "FROM health_products WHERE id = ?",
            {p["id"]});
        ASSERT_EQ(row.size(), 1u);
        // Every column must match the file, while the columns the migration sets itself have fixed
        // values: uses and archived 0 and one shared pair of creation and update stamps.
        EXPECT_EQ(row[0], json({"builtin", p["name"], p["kcal_100"], p["protein_100"], p["fat_100"],
                                p["carbs_100"], p["portion_g"], p["portion_name"], p["source_ref"],
                                p["fdc_id"], p["approx"], 0, 0, "2026-11-20T00:00:00Z",
                                "2026-11-21T00:00:00Z"}));
    }
}

TEST(MigrationCatalogue, RowsThatTheProductPartSpellsOut) {
    MigratedDatabase db;
    db.migrate_to(kCurrentVersion);
    // The source_ref text shared by approximate rows, which also have no fdc_id and approx = 1.
    const auto estimate = "Ориентировочно: типовое блюдо, в USDA нет прямого аналога";
    const std::vector<json> expected{
        {"b0001", "Гречка варёная", 92, 3.4, 0.6, 19.9, 150, "порция",
         "USDA FDC 170686: Buckwheat groats, roasted, cooked", 170686, 0},
        {"b0002", "Гречка сухая", 346, 11.7, 2.7, 74.9, nullptr, nullptr,
         "USDA FDC 170685: Buckwheat groats, roasted, dry", 170685, 0},
        {"b0016", "Спагетти цельнозерновые варёные", 149, 6, 1.7, 30.1, 180, "порция",
         "USDA FDC 168910: Pasta, whole-wheat, cooked (Includes foods for USDA's Food "
         "Distribution Program)",
         168910, 0},
        {"b0055", "Минтай запечённый", 86.6, 19.4, 1, 0, 150, "порция",
         "USDA FDC 173726: Fish, pollock, Alaska, cooked", 173726, 0},
        {"b0062", "Яйцо куриное варёное", 155, 12.6, 10.6, 1.1, 50, "шт.",
         "USDA FDC 173424: Egg, whole, cooked, hard-boiled", 173424, 0},
        {"b0144", "Шаурма с курицей", 215, 12, 9, 22, 300, "шт.", estimate, nullptr, 1},
        {"b0153", "Кофе чёрный без сахара", 1, 0.1, 0, 0, 200, "чашка",
         "USDA FDC 171890: Beverages, coffee, brewed, prepared with tap water", 171890, 0},
        {"b0161", "Протеин сывороточный", 380, 78, 5, 8, 30, "мерная ложка", estimate, nullptr, 1},
    };
    for (const auto& row : expected) {
        EXPECT_EQ(db.rows("SELECT id, name, kcal_100, protein_100, fat_100, carbs_100, portion_g, "
                          "portion_name, source_ref, fdc_id, approx FROM health_products "
                          "WHERE id = ?",
                          {row[0]}),
                  json::array({row}));
    }

    // Counts per portion_name over the whole table, with NULL folded to '' by the query below;
    // they sum to 161, so every row of a new database is covered, b0002 among the five without a
    // portion.
    const std::map<std::string, int> portions{
        {"порция", 63}, {"шт.", 33},   {"ломтик", 11}, {"ст. л.", 8},       {"стакан", 7},
        {"тарелка", 6}, {"горсть", 6}, {"баночка", 3}, {"пачка", 3},        {"чашка", 3},
        {"ч. л.", 2},   {"ряд", 2},    {"кусок", 2},   {"бокал", 2},        {"яйцо", 1},
        {"ломоть", 1},  {"долька", 1}, {"банка", 1},   {"мерная ложка", 1}, {"", 5}};
    std::map<std::string, int> actual;
    for (const auto& row : db.rows("SELECT coalesce(portion_name, ''), count(*) FROM "
                                   "health_products GROUP BY 1")) {
        actual[row[0].get<std::string>()] = row[1].get<int>();
    }
    EXPECT_EQ(actual, portions);

    // Search compares against the lower-cased name with ё folded to е.
    const auto folded = json::parse(
        R"json([["говядина фарш 15% жарен."], ["яйцо куриное вареное"], ["сыр твердый (гауда)"]])json");
    // b0062 shows the folding: 'Яйцо куриное варёное' becomes 'яйцо куриное вареное'.
    EXPECT_EQ(db.rows("SELECT name_search FROM health_products WHERE id IN ('b0040', 'b0062', "
                      "'b0081') ORDER BY id"),
              folded);
    // GLOB is case-sensitive, so any capital left in name_search would match; Ё is listed apart
    // because it lies outside the А-Я code range.
    EXPECT_EQ(db.value("SELECT count(*) FROM health_products WHERE instr(name_search, 'ё') > 0 "
                       "OR name_search GLOB '*[A-ZА-ЯЁ]*'"),
              0);
}

TEST(MigrationCatalogue, FirstReleaseAndItsCorrections) {
    MigratedDatabase db;
    // Version 4 holds the catalogue before the corrections that script 5 makes.
    db.migrate_to(4);
    EXPECT_EQ(db.value("SELECT count(*) FROM health_products WHERE created_at = "
                       "'2026-11-20T00:00:00Z' AND updated_at = created_at"),
              161);
    // At version 4 source_ref still uses the older wording, with the same 135 and 26 split as the
    // final form.
    EXPECT_EQ(db.value("SELECT count(*) FROM health_products WHERE source_ref LIKE "
                       "'USDA SR Legacy: %'"),
              135);
    EXPECT_EQ(db.value("SELECT count(*) FROM health_products WHERE source_ref LIKE "
                       "'Оценка, не USDA: %'"),
              26);
    EXPECT_EQ(db.value("SELECT source_ref FROM health_products WHERE id = 'b0001'"),
              "USDA SR Legacy: Buckwheat groats, roasted, cooked");
    EXPECT_EQ(db.rows("SELECT id, kcal_100, protein_100, fat_100, carbs_100 FROM "
                      "health_products WHERE id IN ('b0016', 'b0055') ORDER BY id"),
              json::parse(R"([["b0016", 124, 5.3, 0.5, 26.5], ["b0055", 111, 23.5, 1.2, 0]])"));
    const auto first = db.rows(
        "SELECT id, kcal_100, protein_100, fat_100, carbs_100 FROM health_products ORDER BY id");

    db.migrate_to(5);
    const auto second = db.rows(
        "SELECT id, kcal_100, protein_100, fat_100, carbs_100 FROM health_products ORDER BY id");
    // Both lists are ordered by id and must be the same length, so index i names the same product
    // on both sides and only changed values show up.
    ASSERT_EQ(first.size(), second.size());
    std::vector<std::string> corrected;
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i] != second[i]) corrected.push_back(first[i][0].get<std::string>());
    }
    // Exactly these eleven products change; b0016 and b0055 are among them, going from 124 kcal to
    // 149 and from 111 to 86.6, as the tests above spell out.
    EXPECT_EQ(corrected,
              (std::vector<std::string>{"b0016", "b0035", "b0036", "b0051", "b0055", "b0056",
                                        "b0101", "b0108", "b0143", "b0145", "b0158"}));
}

TEST(MigrationCatalogue, RefreshKeepsTheUsersMarksAndNeverTouchesTheirProducts) {
    MigratedDatabase db;
    // Version 3 already has the products table but no catalogue, so the user's row is in place
    // before the built-ins arrive.
    db.migrate_to(3);
    // A user's own product, even one whose id collides with a built-in one, stays theirs.
    const json own = {"b0100",
                      "user",
                      "Лук зелёный",
                      "лук зеленый",
                      20.0,
                      1.3,
                      0.1,
                      3.2,
                      nullptr,
                      nullptr,
                      nullptr,
                      2,
                      0,
                      "2026-01-01T00:00:00.000Z",
                      "2026-01-01T00:00:00.000Z"};
    // Positional insert of all 15 columns the table has at version 3; fdc_id and approx come
    // later, which is why kept gains them below.
    db.run("INSERT INTO health_products VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", own);

    db.migrate_to(4);
    db.run("UPDATE health_products SET uses = 1, archived = 1 WHERE id = 'b0016'");

    db.migrate_to(kCurrentVersion);
    auto kept = own;
    kept.push_back(nullptr);  // fdc_id
    kept.push_back(0);        // approx
    EXPECT_EQ(db.rows("SELECT * FROM health_products WHERE id = 'b0100'"), json::array({kept}));
    const auto refreshed =
        json::parse(R"([[1, 1, 149, "2026-11-20T00:00:00Z", "2026-11-21T00:00:00Z", 168910]])");
    EXPECT_EQ(db.rows("SELECT uses, archived, kcal_100, created_at, updated_at, fdc_id FROM "
                      "health_products WHERE id = 'b0016'"),
              refreshed);
    // One fewer than 161 because the id b0100 stays with the user's product and its built-in twin
    // is not written.
    EXPECT_EQ(db.value("SELECT count(*) FROM health_products WHERE source = 'builtin'"), 160);
}

}  // namespace
}  // namespace dovrik::migrations_test
