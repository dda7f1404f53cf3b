// Tasks end to end: the real host in browser mode with a real SQLCipher file, driven by Chromium.
// Quick entries land in their groups with their dates, tasks are dragged between groups with
// real pointer events, and a task is created, completed and deleted from the keyboard alone.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openSignedInApp } from "./support/app.mjs";
import { ru } from "./support/catalogue.mjs";
import { eventually, layout } from "./support/page.mjs";

const tx = ru.tasks;
const WEEKDAY_ACCUSATIVE = ["", "понедельник", "вторник", "среду", "четверг", "пятницу", "субботу", "воскресенье"];

/** Calendar arithmetic on YYYY-MM-DD texts, as the interface does it. */
function addDays(day, days) {
  const date = new Date(`${day}T00:00:00Z`);
  date.setUTCDate(date.getUTCDate() + days);
  return date.toISOString().slice(0, 10);
}
const isoWeekday = (day) => ((new Date(`${day}T00:00:00Z`).getUTCDay() + 6) % 7) + 1;

describe("tasks", () => {
  let app;
  let host;
  let page;
  let today;

  const rows = (sql, params = []) => host.bridge("db_query", { sql, params });
  const task = async (title) =>
    (await rows("SELECT * FROM tasks WHERE title = ?", [title]))[0];
  const group = (name) => page.getByRole("region", { name: tx.groups[name], exact: true });
  const row = (title) => page.locator("[data-task-id]").filter({ hasText: title });
  const entryField = () => page.getByLabel(tx.new, { exact: true });

  before(async () => {
    app = await openSignedInApp("tasks");
    ({ host, page } = app);
    await layout(page).getByRole("link", { name: ru.nav.tasks }).click();
    await page.getByText(tx.emptyTitle).waitFor();
    // The page groups by the person's day, which is the browser's zone here.
    today = await page.evaluate(() => new Intl.DateTimeFormat("en-CA").format(new Date()));
  });

  after(async () => {
    await app?.close();
  });

  it("puts five quick entries into their groups with their dates", async () => {
    const yesterday = addDays(today, -1);
    const [, month, day] = yesterday.split("-");
    const entries = [
      "Позвонить маме завтра в 15:00 !2",
      "в 9:05 встреча",
      `купить хлеб в ${WEEKDAY_ACCUSATIVE[isoWeekday(today)]}`,
      `отчёт ${day}.${month}`,
      "прочитать книгу",
    ];
    // The field is focused on arrival; Enter adds and the field is cleared for the next one.
    for (const entry of entries) {
      await page.keyboard.type(entry);
      await page.keyboard.press("Enter");
      await eventually(async () => assert.equal(await entryField().inputValue(), ""));
    }

    const expected = [
      ["Позвонить маме", "tomorrow", { due_date: addDays(today, 1), due_time: "15:00", priority: 2 }],
      ["Встреча", "today", { due_date: today, due_time: "09:05", priority: 0 }],
      ["Купить хлеб", "later", { due_date: addDays(today, 7), due_time: null, priority: 0 }],
      // A passed day without a year is next year's.
      ["Отчёт", "later", { due_date: `${Number(yesterday.slice(0, 4)) + 1}-${month}-${day}`, due_time: null, priority: 0 }],
      ["Прочитать книгу", "someday", { due_date: null, due_time: null, priority: 0 }],
    ];
    for (const [title, groupName, fields] of expected) {
      await group(groupName).locator("[data-task-id]").filter({ hasText: title }).waitFor();
      await eventually(async () => {
        const stored = await task(title);
        assert.deepEqual(
          { due_date: stored.due_date, due_time: stored.due_time, priority: stored.priority },
          fields,
        );
      });
    }
    assert.equal(await group("later").getByRole("heading").textContent(), `${tx.groups.later} · 2`);
  });

  /** Presses on a task's row and moves in steps to the middle of the target group. */
  async function drag(title, target) {
    await row(title).scrollIntoViewIfNeeded();
    const box = await row(title).boundingBox();
    const from = { x: box.x + box.width - 40, y: box.y + box.height / 2 };
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + 4, from.y + 4, { steps: 2 });
    await page.mouse.move(from.x + 12, from.y + 12, { steps: 2 });
    // Past the threshold every group but "overdue" shows as a drop zone.
    await group(target).scrollIntoViewIfNeeded();
    const zone = await group(target).boundingBox();
    await page.mouse.move(zone.x + zone.width / 2, zone.y + zone.height / 2, { steps: 8 });
    await eventually(async () =>
      assert.equal(await group(target).getAttribute("data-drop-over"), ""),
    );
    await page.mouse.up();
  }

  it("drags a task from later to today and then onto done", async () => {
    // Folding the entry card's fields leaves room for every group on the screen.
    await page.getByRole("button", { name: tx.less }).click();
    await drag("Купить хлеб", "today");
    await group("today").locator("[data-task-id]").filter({ hasText: "Купить хлеб" }).waitFor();
    await eventually(async () => assert.equal((await task("Купить хлеб")).due_date, today));
    // The click that follows the drop opens nothing.
    assert.equal(await page.getByRole("dialog").count(), 0);

    await drag("Купить хлеб", "done");
    await eventually(async () => {
      const stored = await task("Купить хлеб");
      assert.equal(stored.status, "done");
      assert.ok(stored.done_at);
    });
    // The done group is folded again once the drag is over.
    assert.equal(await row("Купить хлеб").count(), 0);
    assert.equal(await group("done").getByRole("heading").textContent(), `${tx.groups.done} · 1`);
  });

  it("opens the task named in the address and drops the name when the dialog closes", async () => {
    const { id } = await task("Прочитать книгу");
    await page.goto(`${host.origin}/tasks?open=${id}`);
    const dialog = page.getByRole("dialog", { name: tx.edit });
    await dialog.waitFor();
    assert.equal(await dialog.getByLabel(tx.fields.title).inputValue(), "Прочитать книгу");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await page.waitForFunction(() => location.pathname === "/tasks" && location.search === "");
  });

  /** Presses Tab until the focused element is `target`. */
  async function tabTo(target) {
    for (let i = 0; i < 80; i += 1) {
      if (await target.evaluate((element) => element === document.activeElement)) return;
      await page.keyboard.press("Tab");
    }
    assert.fail("not reached with Tab");
  }

  it("creates, completes and deletes a task from the keyboard alone", async () => {
    const title = "Клавиатурная задача";
    await page.keyboard.press("Control+n");
    await eventually(async () =>
      assert.ok(await entryField().evaluate((element) => element === document.activeElement)),
    );
    await page.keyboard.type(`${title} сегодня`);
    await page.keyboard.press("Enter");
    await group("today").locator("[data-task-id]").filter({ hasText: title }).waitFor();

    // One Tab stop per row, its title; Space completes, and the toast's Undo takes it back.
    await tabTo(row(title).getByRole("button", { name: title }));
    await page.keyboard.press("Space");
    await eventually(async () => assert.equal((await task(title)).status, "done"));
    await page.getByRole("button", { name: ru.common.undo }).click();
    await eventually(async () => assert.equal((await task(title)).status, "open"));
    await tabTo(row(title).getByRole("button", { name: title }));
    await page.keyboard.press("Space");
    await eventually(async () => assert.equal((await task(title)).status, "done"));

    await tabTo(group("done").getByRole("button", { expanded: false }));
    await page.keyboard.press("Enter");
    await tabTo(row(title).getByRole("button"));
    await page.keyboard.press("Enter");
    const dialog = page.getByRole("dialog", { name: tx.edit });
    await dialog.waitFor();
    await tabTo(dialog.getByRole("button", { name: ru.common.delete }));
    await page.keyboard.press("Enter");
    await dialog.waitFor({ state: "detached" });
    await eventually(async () => assert.ok((await task(title)).deleted_at));
    assert.equal(await row(title).count(), 0);
  });
});
