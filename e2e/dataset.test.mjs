// The benchmarks' ten-year life (bench/dataset) against the real schema: it loads into a real
// SQLCipher file through the bridge with every constraint checked, keeps its volumes and its
// hierarchy, and the goals page reads it.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { generateLife, lifeCounts, todayIn, VOLUMES, writeLife } from "../bench/dataset/index.mjs";
import { openSignedInApp } from "./support/app.mjs";
import { defaultTimeZone } from "./support/browser.mjs";
import { ru } from "./support/catalogue.mjs";
import { layout } from "./support/page.mjs";

describe("ten-year benchmark life", () => {
  let app;
  let life;
  const one = async (sql) => Object.values((await app.host.bridge("db_query", { sql, params: [] }))[0])[0];

  before(async () => {
    life = generateLife({ today: todayIn(defaultTimeZone) });
    app = await openSignedInApp("dataset");
    await writeLife(app.host.bridge, life);
  });

  after(async () => {
    await app?.close();
  });

  it("is the same for the same seed and day, and keeps its volumes on any day", () => {
    assert.deepEqual(generateLife({ today: life.today }), life);
    for (const today of [life.today, "2030-01-01", "2031-12-31"]) {
      const counts = lifeCounts(generateLife({ today }));
      for (const [table, volume] of Object.entries(VOLUMES)) assert.equal(counts[table].live, volume, `${table} on ${today}`);
    }
  });

  it("loads every row, with parents one level up or more and nothing dated after today", async () => {
    // Rows the migrations seed (the built-in products) are not the life's.
    const seeded = { health_products: "source = 'user'" };
    for (const [table, { rows }] of Object.entries(lifeCounts(life))) {
      const where = seeded[table] ? ` WHERE ${seeded[table]}` : "";
      assert.equal(await one(`SELECT count(*) FROM ${table}${where}`), rows, table);
    }
    const rank = (goal) => `CASE ${goal}.level WHEN 'decade' THEN 0 WHEN 'year' THEN 1 WHEN 'quarter' THEN 2 ELSE 3 END`;
    assert.equal(
      await one(`SELECT count(*) FROM goals c JOIN goals p ON p.id = c.parent_id
                  WHERE ${rank("p")} >= ${rank("c")} OR p.deleted_at IS NOT NULL`),
      0,
    );
    assert.equal(await one("SELECT count(*) FROM goals WHERE parent_id IS NOT NULL AND parent_id NOT IN (SELECT id FROM goals)"), 0);
    for (const [table, column] of [["goal_values", "date"], ["goal_progress_log", "date"], ["habit_checks", "date"], ["health_activity", "date"], ["health_labs", "date"], ["health_med_log", "date"], ["health_visits", "date"], ["goals", "substr(created_at, 1, 10)"]]) {
      assert.equal(await one(`SELECT count(*) FROM ${table} WHERE ${column} > '${life.today}'`), 0, table);
    }
    assert.equal(await one("SELECT count(*) FROM habits h LEFT JOIN goals g ON g.id = h.goal_id WHERE h.goal_id IS NOT NULL AND g.goal_type IS NOT 'habit'"), 0);
    assert.equal(await one("SELECT count(*) FROM habits WHERE goal_id IS NULL AND archived = 0"), 20);
  });

  it("the goals page shows a card for every active goal", async () => {
    const active = life.tables.goals.filter((g) => g.deleted_at === null && g.status === "active").length;
    // The rows went in behind the page's back, after it had opened on its first section.
    await app.page.reload();
    await layout(app.page).getByRole("link", { name: ru.nav.goals }).click();
    await app.page.waitForFunction((n) => document.querySelectorAll("[data-goal-id]").length === n, active, { timeout: 30_000 });
    assert.deepEqual(app.browser.errors, []);
  });
});
