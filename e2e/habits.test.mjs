// Habits end to end: the real host in browser mode with a real SQLCipher file, driven by Chromium.
// Creates a Monday-Wednesday-Friday habit, ticks it on several days (the page's clock set to each
// day in turn), watches the streak, the rate and the year grid follow, ticks a habit from the
// keyboard and archives one.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openSignedInApp } from "./support/app.mjs";
import { ru } from "./support/catalogue.mjs";
import { eventually, layout } from "./support/page.mjs";

const h = ru.habits;
const WALK = "Прогулка 30 минут";
const WATER = "Стакан воды утром";

const DAY_MS = 86_400_000;
const dayText = (ms) => new Date(ms).toISOString().slice(0, 10);
// Last week's Monday and the days after it, at 10:00 UTC: the same calendar day in the zones
// the suites run in.
const now = Date.now();
const thisMonday = now - ((new Date(now).getUTCDay() + 6) % 7) * DAY_MS;
const lastMonday = Date.parse(`${dayText(thisMonday - 7 * DAY_MS)}T10:00:00.000Z`);
const day = (offset) => lastMonday + offset * DAY_MS;

describe("habits", () => {
  let app;
  let host;
  let page;

  const dialog = () => page.getByRole("dialog");
  const card = (title) => page.locator("[data-habit-id]").filter({ hasText: title });
  const tick = (title) => card(title).getByRole("checkbox", { name: `${h.check}: ${title}` });
  const streak = (title) => card(title).locator("[data-streak]");
  const rows = (sql, params = []) => host.bridge("db_query", { sql, params });
  const streakText = (n) => h.streakDays.replace("{n}", String(n));

  /** Reloads the page with its clock on the given moment and opens the habits page. */
  async function openOn(moment) {
    await page.clock.setFixedTime(new Date(moment));
    await page.goto(`${host.origin}/habits`);
    await page.getByRole("heading", { name: h.title, level: 1 }).waitFor();
  }

  before(async () => {
    app = await openSignedInApp("habits");
    ({ host, page } = app);
    // The page's clock crosses into a new month here when last Monday was in the previous one;
    // the monthly goal review would then open over the habits page.
    await host.bridge("db_execute", {
      sql: `INSERT INTO settings (key, value) VALUES ('goals.last_review_month', '"9999-12"')
              ON CONFLICT (key) DO UPDATE SET value = excluded.value`,
      params: [],
    });
    await page.clock.setFixedTime(new Date(day(0)));
    await layout(page).getByRole("link", { name: ru.nav.habits }).click();
    await page.getByText(h.empty).waitFor();
  });

  after(async () => {
    await app?.close();
  });

  it("creates a habit on Monday, Wednesday and Friday through the dialog", async () => {
    await page.getByRole("button", { name: h.add }).first().click();
    await dialog().getByLabel(h.fields.title, { exact: true }).fill(`  ${WALK} `);
    await dialog().getByLabel(h.fields.min).fill("хотя бы 10 минут");
    await dialog().getByRole("radio", { name: h.schedule.weekdays }).click();
    // Monday to Friday is chosen at first; Tuesday and Thursday go.
    const weekdays = dialog().getByRole("group", { name: h.schedule.weekdays });
    await weekdays.getByRole("button", { name: h.wd.d2 }).click();
    await weekdays.getByRole("button", { name: h.wd.d4 }).click();
    assert.equal(await weekdays.getByRole("button", { name: h.wd.d2 }).getAttribute("aria-pressed"), "false");
    await dialog().getByRole("button", { name: ru.common.save }).click();
    await page.getByText(h.saved).waitFor();
    await card(WALK).waitFor();

    const [habit] = await rows("SELECT * FROM habits WHERE deleted_at IS NULL");
    assert.equal(habit.title, WALK);
    assert.equal(habit.schedule_type, "weekdays");
    assert.equal(habit.schedule_json, "[1,3,5]");
    assert.equal(habit.min_version, "хотя бы 10 минут");
    assert.equal(habit.remind_at, null);
    assert.equal(habit.sort, 1);
    assert.equal(habit.created_at.slice(0, 10), dayText(day(0)));
    await card(WALK).getByText(`${h.wd.d1}, ${h.wd.d3}, ${h.wd.d5}`, { exact: false }).waitFor();
  });

  it("ticks the habit on three days and sees the streak, the rate and the year grid follow", async () => {
    for (const [offset, expected] of [
      [0, 1],
      [2, 2],
      [4, 3],
    ]) {
      await openOn(day(offset));
      await tick(WALK).check();
      await eventually(async () => assert.equal(await streak(WALK).textContent(), streakText(expected)));
    }
    // This Monday: Friday was ticked, so no come-back hint; Tuesday and Thursday never count.
    await openOn(day(7));
    assert.equal(await streak(WALK).textContent(), streakText(3));
    assert.equal(await card(WALK).getByText(h.comeBack).count(), 0);
    await card(WALK).getByText(h.rate30.replace("{pct}", "100"), { exact: false }).waitFor();
    await tick(WALK).check();
    await eventually(async () => assert.equal(await streak(WALK).textContent(), streakText(4)));

    const grid = card(WALK).locator("[data-year-grid]");
    const state = (offset) => grid.locator(`[data-date="${dayText(day(offset))}"]`).getAttribute("data-state");
    assert.deepEqual(
      await Promise.all([0, 1, 2, 3, 4, 7].map(state)),
      ["done", "rest", "done", "rest", "done", "done"],
    );
    assert.equal(await grid.locator("span").count(), 53 * 7);
    await eventually(async () =>
      assert.deepEqual(
        (await rows("SELECT date, done FROM habit_checks ORDER BY date")).map((row) => [row.date, row.done]),
        [0, 2, 4, 7].map((offset) => [dayText(day(offset)), 1]),
      ),
    );

    // Unticking keeps the row with done = 0 and the streak goes back.
    await tick(WALK).uncheck();
    await eventually(async () => assert.equal(await streak(WALK).textContent(), streakText(3)));
    await eventually(async () =>
      assert.deepEqual(await rows("SELECT done FROM habit_checks WHERE date = ?", [dayText(day(7))]), [{ done: 0 }]),
    );
  });

  it("creates and ticks a habit from the keyboard alone", async () => {
    await page.keyboard.press("Control+n");
    await dialog().getByLabel(h.fields.title, { exact: true }).waitFor();
    await page.keyboard.type(WATER);
    await page.keyboard.press("Enter");
    await card(WATER).waitFor();

    await tick(WATER).focus();
    await page.keyboard.press("Space");
    await eventually(async () => assert.equal(await streak(WATER).textContent(), streakText(1)));
    await eventually(async () =>
      assert.deepEqual(
        await rows(
          "SELECT c.date, c.done FROM habit_checks c JOIN habits h ON h.id = c.habit_id WHERE h.title = ?",
          [WATER],
        ),
        [{ date: dayText(day(7)), done: 1 }],
      ),
    );
    // The new habit goes after the first one.
    assert.deepEqual(
      await page.locator("[data-habit-id]").evaluateAll((cards) => cards.map((c) => c.getAttribute("aria-label"))),
      [WALK, WATER],
    );
  });

  it("archives a habit and shows it dimmed under the archive switch", async () => {
    await card(WATER).getByRole("button", { name: h.archive }).click();
    await card(WATER).waitFor({ state: "detached" });
    await page.getByLabel(h.showArchived).check();
    await card(WATER).getByRole("button", { name: h.unarchive }).waitFor();
    await eventually(async () =>
      assert.deepEqual(await rows("SELECT archived FROM habits WHERE title = ?", [WATER]), [{ archived: 1 }]),
    );
    assert.deepEqual(app.browser.errors, []);
  });
});
