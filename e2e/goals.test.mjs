// Goals end to end: the real host in browser mode with a real SQLCipher file, driven by Chromium.
// Creates a hierarchy, moves, drops, completes through the 100 % prompt, switches views and
// checks that everything survives a reload.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openSignedInApp } from "./support/app.mjs";
import { loadCatalogue, ru } from "./support/catalogue.mjs";
import { insertRows } from "./support/seed.mjs";
import { eventually, layout } from "./support/page.mjs";

const g = ru.goals;

const DECADE = "Финансовая независимость к 2035 году";
const MONTH = "Пробежать 100 км за этот месяц";
const YEAR = "Накопить подушку безопасности за год";
const DROPPED = "Выучить 500 испанских слов";
/** When the rows that the tests write straight into the database say they were written. */
const WRITTEN = "2025-01-01T08:00:00.000Z";

describe("goals", () => {
  let app;
  let host;
  let browser;
  let page;

  const dialog = () => page.getByRole("dialog");
  const card = (title) =>
    page.locator("[data-goal-id]").filter({ hasText: title });
  const panel = (title) => page.getByRole("complementary", { name: title });
  const rows = (sql, params = []) => host.bridge("db_query", { sql, params });
  const goalRow = async (title) =>
    (
      await rows("SELECT * FROM goals WHERE title = ? AND deleted_at IS NULL", [
        title,
      ])
    )[0];

  async function fillCreateDialog({ title, level, due }) {
    await dialog().getByLabel(g.fields.title).fill(title);
    if (level) await dialog().getByLabel(g.fields.level).selectOption(level);
    if (due) await dialog().getByLabel(g.fields.dueDate).fill(due);
    await dialog().getByRole("button", { name: ru.common.create }).click();
    await panel(title).waitFor();
  }

  /** Sets fields of the goal's open edit form (selects by value, inputs by text) and saves. */
  async function saveGoalForm(title, fields) {
    for (const [label, value] of Object.entries(fields)) {
      const field = panel(title).getByLabel(label);
      if ((await field.evaluate((element) => element.tagName)) === "SELECT") await field.selectOption(value);
      else await field.fill(value);
    }
    await panel(title).getByRole("button", { name: ru.common.save }).click();
  }

  async function editGoal(title, fields) {
    await panel(title).getByRole("button", { name: g.actions.edit }).click();
    await saveGoalForm(title, fields);
  }

  before(async () => {
    app = await openSignedInApp("goals");
    ({ host, browser, page } = app);
    await layout(page).getByRole("link", { name: ru.nav.goals }).click();
    await page.getByText(g.emptyTitle).waitFor();
  });

  after(async () => {
    await app?.close();
  });

  it("creates a long-term goal from the empty state and a month goal under it", async () => {
    await page
      .getByRole("button", { name: g.create, exact: true })
      .last()
      .click();
    assert.equal(
      await dialog().getByLabel(g.fields.level).inputValue(),
      "decade",
    );
    await fillCreateDialog({ title: DECADE, due: "2030-12-31" });

    await panel(DECADE).getByRole("button", { name: g.addChild }).click();
    assert.equal(
      await dialog().getByLabel(g.fields.level).inputValue(),
      "year",
    );
    await fillCreateDialog({ title: MONTH, level: "month" });

    const decade = await goalRow(DECADE);
    const month = await goalRow(MONTH);
    assert.equal(decade.level, "decade");
    assert.equal(month.parent_id, decade.id);
    assert.equal(month.area, "personal");
    assert.ok(await panel(DECADE).isHidden());
  });

  it("moves the month goal under a year goal through the link dialog", async () => {
    await page.getByRole("button", { name: g.create, exact: true }).click();
    await fillCreateDialog({ title: YEAR, level: "year" });

    await card(MONTH).click();
    await panel(MONTH).getByRole("button", { name: g.actions.link }).click();
    await dialog()
      .getByLabel(g.fields.parent)
      .selectOption({ label: `${g.level.year} · ${YEAR}` });
    await dialog().getByRole("button", { name: g.link.save }).click();
    await dialog().waitFor({ state: "hidden" });

    await eventually(async () =>
      assert.equal((await goalRow(MONTH)).parent_id, (await goalRow(YEAR)).id),
    );
  });

  it("drops a goal only with a reason and stores the trimmed reason", async () => {
    await page.keyboard.press("Control+n");
    await fillCreateDialog({ title: DROPPED });
    await panel(DROPPED).getByRole("button", { name: g.actions.drop }).click();
    const drop = dialog().getByRole("button", { name: g.actions.drop });
    assert.ok(await drop.isDisabled());
    await dialog().getByLabel(g.fields.reason).fill("  Нет времени  ");
    await drop.click();
    await dialog().waitFor({ state: "hidden" });

    const row = await goalRow(DROPPED);
    assert.equal(row.status, "dropped");
    assert.equal(row.status_reason, "Нет времени");
    // The default filter shows active goals only.
    await card(DROPPED).waitFor({ state: "detached" });
  });

  it("shows milestone progress on the card and completes the goal through the 100 % prompt", async () => {
    await card(MONTH).click();
    await editGoal(MONTH, { [g.fields.goalType]: "milestones" });
    await panel(MONTH)
      .getByRole("heading", { name: g.type.milestones })
      .waitFor();

    const input = panel(MONTH).getByRole("textbox", { name: g.milestones.add });
    for (const step of [
      "Купить кроссовки",
      "Первая неделя — 20 км",
      "Вторая неделя — 30 км",
    ]) {
      await input.fill(step);
      await input.press("Enter");
      await panel(MONTH).getByText(step).waitFor();
    }
    await panel(MONTH)
      .getByRole("checkbox", { name: "Купить кроссовки" })
      .check();
    await card(MONTH).getByText("33%").waitFor();

    await panel(MONTH)
      .getByRole("checkbox", { name: "Первая неделя — 20 км" })
      .check();
    await panel(MONTH)
      .getByRole("checkbox", { name: "Вторая неделя — 30 км" })
      .check();
    await card(MONTH).getByText("100%").waitFor();
    await panel(MONTH).getByText(g.markDoneTitle).waitFor();
    await panel(MONTH).getByRole("button", { name: g.markDoneYes }).click();
    await panel(MONTH)
      .getByText(g.markDoneTitle)
      .waitFor({ state: "detached" });

    await eventually(async () => assert.equal((await goalRow(MONTH)).status, "done"));
    // The log is written in the background after each reading of the list: one row for today
    // holding the day's last value.
    const id = (await goalRow(MONTH)).id;
    await eventually(async () =>
      assert.deepEqual(
        await rows("SELECT progress FROM goal_progress_log WHERE goal_id = ?", [
          id,
        ]),
        [{ progress: 100 }],
      ),
    );
  });

  it("sums logged values for a target goal, a decimal comma included", async () => {
    const TARGET = "Проплыть 100 км в бассейне за месяц";
    await page.keyboard.press("Control+n");
    await fillCreateDialog({ title: TARGET });
    await editGoal(TARGET, {
      [g.fields.goalType]: "target",
      [g.fields.metricUnit]: "км",
      [g.fields.targetValue]: "100",
    });

    await panel(TARGET).getByRole("heading", { name: g.type.target }).waitFor();
    const value = panel(TARGET).getByRole("textbox", {
      name: g.values.value,
      exact: true,
    });
    for (const amount of ["30", "20,5"]) {
      await value.fill(amount);
      await value.press("Enter");
    }
    // 50.5 % rounds half up on the card.
    await card(TARGET).getByText("51%").waitFor();
    await panel(TARGET).getByText("Собрано: 50,5 из 100 км").waitFor();
  });

  it("follows the latest weight for a goal linked to the weight data", async () => {
    await insertRows(host.bridge, "health_weight", [
      { id: "w1", date: "2025-01-01", kg: 85, created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    await card(YEAR).click();
    await editGoal(YEAR, { [g.fields.progressMode]: "linked" });
    await panel(YEAR).getByText(g.errors.linked_required).waitFor();
    await saveGoalForm(YEAR, {
      [g.fields.linkedMetric]: "weight",
      [g.fields.startValue]: "90",
      [g.fields.targetValue]: "80",
    });

    await card(YEAR).getByText("50%").waitFor();
    await eventually(async () => assert.equal((await goalRow(YEAR)).current_value, 85));
  });

  it("sums running distances over the goal period for a goal linked to running", async () => {
    const today = new Intl.DateTimeFormat("en-CA", {
      timeZone: "Europe/Moscow",
    }).format(new Date());
    const activity = (id, date, type, distance_m) => ({ id, date, type, distance_m, created_at: WRITTEN, updated_at: WRITTEN });
    await insertRows(host.bridge, "health_activity", [
      activity("a1", today, "run", 4200),
      activity("a2", today, "walk", 9000),
      activity("a3", "2000-01-01", "run", 50000),
    ]);
    await card(YEAR).click();
    await editGoal(YEAR, {
      [g.fields.linkedMetric]: "run_km",
      [g.fields.startValue]: "",
      [g.fields.targetValue]: "10",
    });

    await card(YEAR).getByText("42%").waitFor();
    await eventually(async () => assert.equal((await goalRow(YEAR)).current_value, 4.2));
  });

  it("refuses a word as a target value, saves nothing and keeps the stored value", async () => {
    await card(YEAR).click();
    await panel(YEAR).getByRole("button", { name: g.actions.edit }).click();
    await panel(YEAR).getByLabel(g.fields.targetValue).fill("eighty");
    await panel(YEAR).getByRole("button", { name: ru.common.save }).click();
    await panel(YEAR).getByText(ru.common.number.invalid).waitFor();
    assert.equal(
      await panel(YEAR)
        .getByLabel(g.fields.targetValue)
        .getAttribute("aria-invalid"),
      "true",
    );
    assert.equal((await goalRow(YEAR)).target_value, 10);

    await page.reload();
    await card(YEAR).getByText("42%").waitFor();
    assert.equal((await goalRow(YEAR)).target_value, 10);
  });

  it("refuses an English thousands comma with a hint instead of reading 1.5", async () => {
    const en = await loadCatalogue("en");
    const save = () =>
      panel(YEAR).getByRole("button", { name: en.common.save }).click();
    const edit = (text) =>
      panel(YEAR).getByLabel(en.goals.fields.targetValue).fill(text);
    await page.evaluate(() => localStorage.setItem("dovrik.locale", "en"));
    await page.reload();
    await card(YEAR).click();
    await panel(YEAR)
      .getByRole("button", { name: en.goals.actions.edit })
      .click();
    await edit("1,500");
    await save();
    await panel(YEAR)
      .getByText(en.common.number.ambiguous.split("? ")[1])
      .waitFor();
    assert.equal((await goalRow(YEAR)).target_value, 10);

    // A decimal comma that cannot be a thousands separator still reads in English.
    await edit("12,5");
    await save();
    await eventually(async () =>
      assert.equal((await goalRow(YEAR)).target_value, 12.5),
    );
    await panel(YEAR)
      .getByRole("button", { name: en.goals.actions.edit })
      .click();
    await edit("10");
    await save();
    await eventually(async () =>
      assert.equal((await goalRow(YEAR)).target_value, 10),
    );
    await page.evaluate(() => localStorage.setItem("dovrik.locale", "ru"));
    await page.reload();
    await page.getByRole("heading", { level: 1, name: g.title }).waitFor();
  });

  it("keeps the tree view, the hierarchy and the statuses across a reload", async () => {
    await page.getByRole("radio", { name: g.viewTree }).click();
    await page.reload();
    await card(DECADE).waitFor();
    assert.equal(
      await page
        .getByRole("radio", { name: g.viewTree })
        .getAttribute("aria-checked"),
      "true",
    );
    assert.deepEqual(
      await rows("SELECT value FROM settings WHERE key = 'goals.view'"),
      [{ value: '"tree"' }],
    );

    await page.getByLabel(g.filterStatus).selectOption("all");
    for (const title of [DECADE, YEAR, MONTH, DROPPED])
      await card(title).waitFor();
    // The month goal is nested under the year goal's list item.
    assert.equal(
      await page
        .locator("li", { has: card(YEAR) })
        .locator("[data-goal-id]")
        .filter({ hasText: MONTH })
        .count(),
      1,
    );
    assert.match(
      await card(MONTH).textContent(),
      new RegExp(`100%[\\s\\S]*${g.status.done}`),
    );
    assert.match(await card(DROPPED).textContent(), new RegExp(g.status.dropped));
    assert.deepEqual(browser.errors, []);
  });

  it("moves through the tree with the arrow keys, collapses, expands and opens", async () => {
    const item = (title) => page.getByRole("treeitem", { name: new RegExp(title) });
    assert.equal(await item(YEAR).getAttribute("aria-level"), "1");
    assert.equal(await item(MONTH).getAttribute("aria-level"), "2");
    assert.equal(await item(YEAR).getAttribute("aria-expanded"), "true");

    await item(YEAR).focus();
    await page.keyboard.press("ArrowLeft");
    assert.equal(await item(YEAR).getAttribute("aria-expanded"), "false");
    await item(MONTH).waitFor({ state: "detached" });
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowRight");
    await eventually(async () =>
      assert.equal(
        await page.evaluate(() => document.activeElement?.getAttribute("aria-level")),
        "2",
      ),
    );
    await page.keyboard.press("Enter");
    await panel(MONTH).waitFor();
    await page.keyboard.press("ArrowLeft");
    await eventually(async () =>
      assert.equal(
        await page.evaluate(() => document.activeElement?.getAttribute("aria-level")),
        "1",
      ),
    );
  });

  it("speaks the other interface languages", async () => {
    for (const locale of ["en", "pl", "de"]) {
      const texts = (await loadCatalogue(locale)).goals;
      await page.evaluate(
        (code) => localStorage.setItem("dovrik.locale", code),
        locale,
      );
      await page.reload();
      await page
        .getByRole("heading", { level: 1, name: texts.title })
        .waitFor();
      await page.getByRole("radio", { name: texts.viewColumns }).click();
      await page.getByRole("heading", { name: texts.level.quarter }).waitFor();
    }
    await page.evaluate(() => localStorage.setItem("dovrik.locale", "ru"));
    await page.reload();
    await page.getByRole("heading", { level: 1, name: g.title }).waitFor();
  });

  it("deletes a goal and keeps its children as top goals", async () => {
    await card(YEAR).click();
    await panel(YEAR).getByRole("button", { name: g.actions.delete }).click();
    await dialog().getByRole("button", { name: g.actions.delete }).click();
    await panel(YEAR).waitFor({ state: "detached" });
    await eventually(async () => assert.equal(await goalRow(YEAR), undefined));
    assert.equal((await goalRow(MONTH)).parent_id, null);
  });

  it("takes a deletion back from the toast, the sub-goal returning under it", async () => {
    const CHILD = "Закрыть кредитную карту в этом году";
    await card(DECADE).click();
    await panel(DECADE).getByRole("button", { name: g.addChild }).click();
    await fillCreateDialog({ title: CHILD, level: "year" });
    await card(DECADE).click();
    await panel(DECADE).getByRole("button", { name: g.actions.delete }).click();
    await dialog().getByRole("button", { name: g.actions.delete }).click();
    await eventually(async () => assert.equal((await goalRow(CHILD)).parent_id, null));
    await page.getByRole("button", { name: ru.common.undo }).click();
    await card(DECADE).waitFor();
    await eventually(async () =>
      assert.equal((await goalRow(CHILD)).parent_id, (await goalRow(DECADE)).id),
    );
  });

  it("asks before completing a goal with an active sub-goal and shows it at 100 %", async () => {
    await card(DECADE).click();
    await panel(DECADE).getByRole("button", { name: g.actions.done }).click();
    await dialog().getByText(g.completeConfirm.text.replace("{count}", "1")).waitFor();
    assert.equal((await goalRow(DECADE)).status, "active");
    await dialog().getByRole("button", { name: g.completeConfirm.yes }).click();
    await eventually(async () => assert.equal((await goalRow(DECADE)).status, "done"));
    await page.getByLabel(g.filterStatus).selectOption("all");
    await card(DECADE).getByText("100%").waitFor();
  });

  it("offers no value log on a done goal", async () => {
    const TARGET = "Проплыть 100 км в бассейне за месяц";
    await card(TARGET).click();
    await panel(TARGET).getByRole("heading", { name: g.type.target }).waitFor();
    await panel(TARGET).getByRole("button", { name: g.actions.done }).click();
    await eventually(async () => assert.equal((await goalRow(TARGET)).status, "done"));
    await panel(TARGET).getByRole("button", { name: g.actions.reopen }).waitFor();
    assert.equal(await panel(TARGET).getByRole("button", { name: g.values.add }).count(), 0);
  });
});
