// The account page's Statistics tab over records written through the real host, in English.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openSignedInApp } from "./support/app.mjs";
import { browserToday } from "./support/browser.mjs";

const addDays = (day, n) => {
  const date = new Date(`${day}T00:00:00Z`);
  date.setUTCDate(date.getUTCDate() + n);
  return date.toISOString().slice(0, 10);
};

describe("account statistics", () => {
  let app;

  before(async () => {
    app = await openSignedInApp("statistics");
    const { host, page } = app;
    const today = browserToday();
    const stamp = new Date().toISOString();
    const run = (sql, params) => host.bridge("db_execute", { sql, params });
    for (const [id, day] of [["f1", today], ["f2", addDays(today, -1)], ["f3", addDays(today, -2)]]) {
      await run(
        "INSERT INTO health_food (id, date, title, kcal, created_at, updated_at) VALUES (?, ?, 'Soup', 100, ?, ?)",
        [id, day, stamp, stamp],
      );
    }
    await run("INSERT INTO health_weight (id, date, kg, created_at, updated_at) VALUES ('w0', ?, 81.2, ?, ?)", [
      addDays(today, -40),
      stamp,
      stamp,
    ]);
    await run("INSERT INTO health_weight (id, date, kg, created_at, updated_at) VALUES ('w1', ?, 80, ?, ?)", [
      today,
      stamp,
      stamp,
    ]);
    await run(
      `INSERT INTO health_activity (id, date, type, distance_m, duration_sec, created_at, updated_at)
       VALUES ('a1', ?, 'run', 5000, 5400, ?, ?)`,
      [today, stamp, stamp],
    );
    await run("INSERT INTO diary_entries (id, date, mood, created_at, updated_at) VALUES ('d1', ?, 4, ?, ?)", [
      today,
      stamp,
      stamp,
    ]);
    await page.evaluate(() => localStorage.setItem("dovrik.locale", "en"));
    await page.goto(`${host.origin}/account`);
  });

  after(async () => {
    await app?.page.evaluate(() => localStorage.setItem("dovrik.locale", "ru")).catch(() => {});
    await app?.close();
  });

  it("shows the month's cards once everything is computed, and reads from the keyboard", async () => {
    const { page } = app;
    const tab = page.getByRole("tab", { name: "Statistics" });
    await tab.focus();
    await page.keyboard.press("Enter");
    const stats = page.locator("[data-statistics]");
    await stats.waitFor();
    const text = await stats.innerText();
    assert.match(text, /^Month: [A-Z][a-z]+ \d{4}/);
    assert.equal(await page.locator('[data-stat="streak"]').innerText(), "3");
    assert.match(text, /Longest streak: 3 · total days with entries: 4/);
    assert.match(text, /Active\s+0/);
    assert.match(text, /Tasks done this month: 0/);
    assert.match(text, /Week\s+0 min · of which “direct”: —/);
    assert.match(text, /Running\s+1 workouts · 5,0 km · 1 h 30 min/);
    assert.equal(await page.locator('[data-stat="weight"]').innerText(), "Weight: 80,0 kg (-1,2 kg this month)");
    assert.match(text, /Finance this month · [A-Z]{3}/);
    assert.match(text, /Entries: 1/);
    assert.match(text, /Average mood: 4,0 of 5/);
    assert.deepEqual(app.browser.errors, []);
  });
});
