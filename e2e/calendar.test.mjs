// Calendar end to end: the real host in browser mode with a real SQLCipher file, driven by
// Chromium. A weekly series is created in the dialog, one occurrence is dragged to another time
// and stretched by its bottom edge, a later part is edited with "this and following", one occurrence is deleted, the four views
// are switched, and everything is found again after a reload. A reminder fires through the
// host's notify command, which browser mode's test hook writes to a file.
import assert from "node:assert/strict";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { openBrowser } from "./support/browser.mjs";
import { ru } from "./support/catalogue.mjs";
import { startSignedInHost } from "./support/host.mjs";
import { eventually, layout } from "./support/page.mjs";
import { insertRows } from "./support/seed.mjs";

const c = ru.calendar;
const SERIES = "Йога по утрам";
const LATER = "Йога с тренером";

describe("calendar", () => {
  let host;
  let browser;
  let page;
  let logDir;
  const rows = (sql, params = []) => host.bridge("db_query", { sql, params });
  const dialog = () => page.getByRole("dialog").last();
  const block = (title) => page.locator("[data-event-id]").filter({ hasText: title });

  before(async () => {
    logDir = await mkdtemp(join(tmpdir(), "dovrik-e2e-notify-"));
    host = await startSignedInHost("calendar", { args: ["--notify-log", join(logDir, "notify.jsonl")] });
    browser = await openBrowser();
    page = browser.page;
    await page.goto(host.url);
    await layout(page).getByRole("link", { name: ru.nav.calendar }).click();
    await page.getByRole("heading", { name: c.title }).waitFor();
  });

  after(async () => {
    await browser?.close();
    await host?.stop();
    if (logDir) await rm(logDir, { recursive: true, force: true });
  });

  async function chooseSeriesMode(label) {
    await page.getByRole("dialog", { name: c.series.title }).getByRole("button", { name: label }).click();
  }

  it("creates a weekly series in the dialog and shows it in the week view", async () => {
    await page.getByRole("button", { name: c.newEvent }).click();
    await dialog().getByLabel(c.fields.title).fill(SERIES);
    await dialog().getByLabel(c.fields.repeat).selectOption("weekly");
    await dialog().getByRole("button", { name: ru.common.save }).click();
    await page.getByText(c.saved).waitFor();
    await block(SERIES).waitFor();
    assert.match(await block(SERIES).innerText(), /09:00–10:00/);
    const [row] = await rows("SELECT * FROM calendar_events WHERE deleted_at IS NULL");
    assert.match(row.rrule, /^FREQ=WEEKLY;BYDAY=(MO|TU|WE|TH|FR|SA|SU)$/);
    assert.equal(row.tz, "Europe/Moscow");
    assert.equal(row.calendar_id, "def-cal-personal");
  });

  it("drags one occurrence two hours later as 'this event only'", async () => {
    const box = await block(SERIES).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + 10);
    await page.mouse.down();
    for (let step = 1; step <= 8; step++) {
      await page.mouse.move(box.x + box.width / 2, box.y + 10 + step * 12);
    }
    await page.mouse.up();
    await chooseSeriesMode(c.series.this);
    await eventually(async () => assert.match(await block(SERIES).innerText(), /11:00–12:00/));
    const [series] = await rows("SELECT * FROM calendar_events WHERE rrule IS NOT NULL AND deleted_at IS NULL");
    const [override] = await rows("SELECT * FROM calendar_events WHERE recurring_parent_id = ?", [series.id]);
    assert.deepEqual(JSON.parse(series.exdates), [override.original_start]);
  });

  it("stretches the moved occurrence by its bottom edge in 15-minute steps", async () => {
    const box = await block(SERIES).boundingBox();
    const x = box.x + box.width / 2;
    const edge = box.y + box.height - 2;
    await page.mouse.move(x, edge);
    await page.mouse.down();
    for (let step = 1; step <= 4; step++) await page.mouse.move(x, edge + step * 6);
    await page.mouse.up();
    // 24 px at 48 px an hour: half an hour longer, the start where it was.
    await eventually(async () => assert.match(await block(SERIES).innerText(), /11:00–12:30/));
  });

  it("edits the next occurrences with 'this and following'", async () => {
    await page.getByRole("button", { name: c.next }).click();
    await block(SERIES).click();
    await dialog().getByLabel(c.fields.title).fill(LATER);
    await dialog().getByRole("button", { name: ru.common.save }).click();
    await chooseSeriesMode(c.series.following);
    await block(LATER).waitFor();
    const series = await rows(
      "SELECT title, rrule FROM calendar_events WHERE rrule IS NOT NULL AND deleted_at IS NULL ORDER BY created_at",
    );
    assert.deepEqual(series.map((s) => s.title), [SERIES, LATER]);
    assert.match(series[0].rrule, /UNTIL=\d{8}T\d{6}Z/);
  });

  it("deletes one occurrence and leaves the next week's", async () => {
    await page.getByRole("button", { name: c.next }).click();
    await block(LATER).click();
    await dialog().getByRole("button", { name: ru.common.delete }).click();
    await chooseSeriesMode(c.series.this);
    await page.getByText(c.deleted).waitFor();
    await block(LATER).waitFor({ state: "detached" });
    await page.getByRole("button", { name: c.next }).click();
    await block(LATER).waitFor();
  });

  it("switches the four views and finds everything after a reload", async () => {
    await page.getByRole("radio", { name: c.views.month }).click();
    await page.getByRole("button", { name: new RegExp(`^\\d\\d:\\d\\d ${LATER}$`) }).first().waitFor();
    await page.getByRole("radio", { name: c.views.agenda }).click();
    await page.getByRole("checkbox", { name: `${c.fields.done}: ${LATER}` }).first().waitFor();
    // The arrow keys go from one day's event to the next day's; Enter opens it.
    const focusedDay = () => page.evaluate(() => document.activeElement?.getAttribute("data-agenda-day"));
    await page.getByRole("button", { name: LATER }).first().focus();
    const firstDay = await focusedDay();
    await page.keyboard.press("ArrowRight");
    const nextDay = await focusedDay();
    assert.ok(firstDay && nextDay && nextDay > firstDay, `${firstDay} → ${nextDay}`);
    await page.keyboard.press("Enter");
    await dialog().getByLabel(c.fields.title).waitFor();
    await page.keyboard.press("Escape");
    await dialog().waitFor({ state: "detached" });
    await page.getByRole("radio", { name: c.views.day }).click();
    await page.getByText(c.dblClickHint).waitFor();
    await page.getByRole("radio", { name: c.views.week }).click();
    await eventually(async () => {
      const [stored] = await rows("SELECT value FROM settings WHERE key = 'calendar.view'");
      assert.equal(stored.value, '"week"');
    });

    await page.reload();
    await page.getByRole("button", { name: c.today }).click();
    await eventually(async () => assert.match(await block(SERIES).innerText(), /11:00–12:30/));
    await page.getByRole("button", { name: c.next }).click();
    await block(LATER).waitFor();
    await page.getByRole("button", { name: c.next }).click();
    await block(LATER).waitFor({ state: "detached" });
    await page.getByRole("button", { name: c.next }).click();
    await block(LATER).waitFor();
  });

  it("drags a Wednesday series to Thursday with 'this and following' and finds it on Thursdays", async () => {
    const MOVED = "Бассейн по средам";
    // A Wednesday three weeks on, at noon UTC: the same day in the page's zone whatever it is.
    const day = new Date();
    day.setUTCDate(day.getUTCDate() + 21 + ((3 - day.getUTCDay() + 7) % 7));
    const wednesday = day.toISOString().slice(0, 10);
    const thursday = new Date(Date.parse(wednesday) + 86_400_000).toISOString().slice(0, 10);
    const now = new Date().toISOString();
    await insertRows(host.bridge, "calendar_events", [
      {
        id: "e2e-wednesdays",
        calendar_id: "def-cal-personal",
        title: MOVED,
        start_utc: `${wednesday}T12:00:00.000Z`,
        end_utc: `${wednesday}T13:00:00.000Z`,
        tz: "UTC",
        rrule: "FREQ=WEEKLY;BYDAY=WE",
        exdates: "[]",
        reminders: "[]",
        goal_weight: 0,
        created_at: now,
        updated_at: now,
      },
    ]);
    await page.reload();
    await page.getByRole("radio", { name: c.views.week }).click();
    for (let i = 0; i < 6 && (await page.locator(`[data-day="${wednesday}"]`).count()) === 0; i++) {
      await page.getByRole("button", { name: c.next }).click();
    }
    const column = async (date) => (await page.locator(`[data-day="${date}"]`).first().boundingBox()).x;
    const from = await block(MOVED).boundingBox();
    const dx = (await column(thursday)) - (await column(wednesday));
    await page.mouse.move(from.x + from.width / 2, from.y + 10);
    await page.mouse.down();
    for (let step = 1; step <= 8; step++) await page.mouse.move(from.x + from.width / 2 + (dx * step) / 8, from.y + 10);
    await page.mouse.up();
    await chooseSeriesMode(c.series.following);
    // Shown where it was dropped, and the rule repeats on that weekday.
    await eventually(async () => {
      const box = await block(MOVED).boundingBox();
      assert.ok(Math.abs(box.x - from.x - dx) < 4, `${box.x} is not in Thursday's column`);
    });
    const series = await rows("SELECT rrule, start_utc FROM calendar_events WHERE title = ? AND deleted_at IS NULL", [MOVED]);
    assert.deepEqual(series, [{ rrule: "FREQ=WEEKLY;BYDAY=TH", start_utc: `${thursday}T12:00:00.000Z` }]);
    await page.getByRole("button", { name: c.next }).click();
    await eventually(async () => {
      const box = await block(MOVED).boundingBox();
      assert.ok(Math.abs(box.x - from.x - dx) < 4, "next week on Thursday too");
    });
  });

  it("fires a reminder through the host's notify once", async () => {
    // Ten minutes before an event nine minutes from now: due since a minute ago.
    const start = new Date(Math.floor(Date.now() / 1000) * 1000 + 9 * 60_000).toISOString();
    const end = new Date(Date.parse(start) + 30 * 60_000).toISOString();
    await host.bridge("db_execute", {
      sql:
        "INSERT INTO calendar_events (id, calendar_id, title, start_utc, end_utc, tz, reminders, created_at, updated_at) " +
        "VALUES ('e2e-reminder', 'def-cal-personal', 'Созвон', ?, ?, 'Europe/Moscow', '[10]', ?, ?)",
      params: [start, end, start, start],
    });
    await page.reload();
    await layout(page).waitFor();
    const shown = async () =>
      (await readFile(join(logDir, "notify.jsonl"), "utf8").catch(() => ""))
        .split("\n")
        .filter(Boolean)
        .map((line) => JSON.parse(line));
    const body = c.notification.replace("{min}", "10").replace("{title}", "Созвон");
    await eventually(async () => assert.deepEqual((await shown()).filter((n) => n.body === body), [{ title: "Dovrik", body }]), 10_000);
    // The next pass, a minute later, does not show it again.
    await new Promise((resolve) => setTimeout(resolve, 61_000));
    assert.equal((await shown()).filter((n) => n.body === body).length, 1);
  });
});
