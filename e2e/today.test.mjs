// Today end to end: the real host in browser mode with a seeded day. Finds every widget with its
// figures, stars the day's focus, runs the morning plan, closes the day, saves the weekly review,
// and moves the page's clock into the next month for the monthly goal review.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openAppWithAssistant, openSignedInApp } from "./support/app.mjs";
import { ru, fillText } from "./support/catalogue.mjs";
import { eventually, waitForPath } from "./support/page.mjs";
import { insertRows } from "./support/seed.mjs";

const WRITTEN = "2025-01-01T08:00:00.000Z";
const NB = "\u00a0";
const ZONE = "Europe/Moscow";
const fill = (text, params) => fillText(text, params);

function addDays(day, n) {
  const date = new Date(`${day}T00:00:00Z`);
  date.setUTCDate(date.getUTCDate() + n);
  return date.toISOString().slice(0, 10);
}

/** The instant of a Moscow wall time (UTC+3 all year). */
const moscow = (day, time) => new Date(`${day}T${time}:00+03:00`);

describe("today", () => {
  let app;
  let host;
  let page;
  let today;
  const rows = (sql, params = []) => host.bridge("db_query", { sql, params });
  const main = () => page.locator("main");
  const card = (title) => main().locator("section").filter({ has: page.getByRole("heading", { name: title, exact: true }) });
  const dialog = () => page.getByRole("dialog");

  before(async () => {
    app = await openSignedInApp("today");
    ({ host, page } = app);
    today = new Intl.DateTimeFormat("en-CA", { timeZone: ZONE }).format(new Date());
    // The morning starts at 07:00 today, whatever the machine's clock says.
    await page.clock.setFixedTime(moscow(today, "07:00"));
    const task = (id, title, due_date, due_time = null) => ({
      id, title, due_date, due_time, created_at: WRITTEN, updated_at: WRITTEN,
    });
    await insertRows(host.bridge, "tasks", [
      task("t-over", "Отправить отчёт", addDays(today, -1)),
      task("t-today", "Позвонить маме", today),
      task("t-noon", "Обед с Олей", today, "12:00"),
      task("t-gym", "Записаться в зал", today),
      task("t-inbox", "Починить кран", null),
    ]);
    await insertRows(host.bridge, "habits", [
      { id: "h-1", title: "Зарядка", schedule_type: "daily", created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    await insertRows(host.bridge, "goals", [
      { id: "g-month", parent_id: null, level: "month", area: "personal", status: "active", goal_type: "classic",
        title: "Прочитать книгу", due_date: addDays(`${today.slice(0, 7)}-28`, 0), created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    await insertRows(host.bridge, "health_activity", [
      { id: "a-1", date: today, type: "run", distance_m: 5250, duration_sec: 1800, kcal: 320, kcal_manual: 1, created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    await insertRows(host.bridge, "health_weight", [
      { id: "w-1", date: today, kg: 80.5, created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    await insertRows(host.bridge, "fin_categories", [
      { id: "c-food", kind: "expense", name: "Еда", created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    await insertRows(host.bridge, "fx_rates", [
      { date: `${today.slice(0, 7)}-01`, base: "USD", quote: "RUB", rate: "100" },
    ]);
    await insertRows(host.bridge, "fin_transactions", [
      { id: "x-1", kind: "expense", amount_minor: 150000, currency: "RUB", date: today, category_id: "c-food", created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    await insertRows(host.bridge, "settings", [{ key: "finance.main_currency", value: '"RUB"' }]);
    await page.goto(`${host.origin}/`);
    await main().getByRole("heading", { level: 1, name: ru.today.title }).waitFor();
  });

  after(async () => {
    await app?.close();
  });

  it("opens on Today and shows every widget with the day's figures", async () => {
    await waitForPath(page, "/");
    const tasks = card(ru.tasks.todayWidget);
    for (const title of ["Отправить отчёт", "Позвонить маме", "Обед с Олей", "Записаться в зал"]) {
      await tasks.getByText(title).waitFor();
    }
    await card(ru.inbox.title).getByText("Починить кран").waitFor();
    await card(ru.habits.today).getByText("Зарядка").waitFor();
    await card(ru.goals.todayWidget).getByText("Прочитать книгу").waitFor();
    await card(ru.goals.todayWidget).getByText("0%").waitFor();
    await card(ru.health.widget.title).getByText(fill(ru.health.widget.kcal, { kcal: 320 })).waitFor();
    await card(ru.health.widget.title).getByText(fill(ru.health.widget.km, { km: "5,25" })).waitFor();
    const money = card(ru.finance.widget.title);
    await money.getByText(fill(ru.finance.widget.today, { v: `1${NB}500,00${NB}₽` })).waitFor();
    await money.getByText(fill(ru.finance.widget.balance, { v: `-1${NB}500,00${NB}₽` })).waitFor();
    // Without a calendar event the events line and the time for goals are collapsed.
    await card(ru.calendar.todayEvents).getByText(ru.calendar.noEvents).waitFor();
    await card(ru.calendar.contribution.title).getByText(ru.calendar.contribution.empty).waitFor();
    assert.equal(await page.getByRole("status").filter({ hasText: ru.calendar.overload.title.split(" ")[0] }).count(), 0);
  });

  it("shows the calendar's event of the day and the time it gives the month's goal", async () => {
    await insertRows(host.bridge, "calendars", [
      { id: "cal-1", name: "Мой календарь", color: "#3b82f6", created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    await insertRows(host.bridge, "calendar_events", [
      { id: "e-meet", calendar_id: "cal-1", title: "Встреча с наставником", tz: ZONE, goal_id: "g-month", goal_weight: 2,
        start_utc: moscow(today, "09:00").toISOString(), end_utc: moscow(today, "10:00").toISOString(),
        created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    await page.reload();
    const events = card(ru.calendar.todayEvents);
    await events.getByRole("button", { name: "Встреча с наставником" }).waitFor();
    await events.getByText("09:00–10:00").waitFor();
    const time = card(ru.calendar.contribution.title);
    await time.getByText(fill(ru.calendar.contribution.today, { time: `1 ${ru.units.h}`, pct: 100 })).waitFor();
    await time.getByText(fill(ru.calendar.contribution.done, { time: `0 ${ru.units.min}` })).waitFor();
    await events.getByRole("checkbox", { name: "Встреча с наставником" }).check();
    await time.getByText(fill(ru.calendar.contribution.done, { time: `1 ${ru.units.h}` })).waitFor();
    await eventually(async () => assert.equal((await rows("SELECT event_id FROM event_done")).length, 1));
    await events.getByRole("checkbox", { name: "Встреча с наставником" }).uncheck();
    await eventually(async () => assert.equal((await rows("SELECT event_id FROM event_done")).length, 0));
  });

  it("stars at most three focus tasks, shows them first and keeps them over a reload", async () => {
    const tasks = card(ru.tasks.todayWidget);
    const star = (title) => tasks.getByRole("button", { name: fill(ru.today.star, { title }) });
    for (const title of ["Записаться в зал", "Позвонить маме", "Обед с Олей"]) await star(title).click();
    await star("Отправить отчёт").click();
    await page.getByText(fill(ru.morning.focusLimit, { n: 3 })).waitFor();
    await page.reload();
    await star("Записаться в зал").waitFor();
    assert.equal(await star("Записаться в зал").getAttribute("aria-pressed"), "true");
    assert.equal(await star("Отправить отчёт").getAttribute("aria-pressed"), "false");
    const first = await tasks.locator("[data-task-id]").first().getAttribute("data-task-id");
    assert.equal(first, "t-gym");
  });

  it("jots an undated task into the inbox and sends it to today", async () => {
    const inbox = card(ru.inbox.title);
    await inbox.getByRole("textbox", { name: ru.inbox.add }).fill("Купить хлеб");
    await page.keyboard.press("Enter");
    await inbox.getByText("Купить хлеб").waitFor();
    await inbox.getByRole("button", { name: `${ru.inbox.toToday}: Купить хлеб` }).click();
    await card(ru.tasks.todayWidget).getByText("Купить хлеб").waitFor();
    await eventually(async () => {
      const [row] = await rows("SELECT due_date FROM tasks WHERE title = 'Купить хлеб'");
      assert.equal(row?.due_date, today);
    });
  });

  it("runs the morning plan: leftovers to today, the focus, a task into a free window", async () => {
    await main().getByRole("button", { name: ru.morning.button }).click();
    await dialog().getByText(ru.morning.step1).waitFor();
    await dialog().getByRole("button", { name: fill(ru.morning.allToday, { n: 1 }) }).click();
    await dialog().getByText(ru.morning.noOverdue).waitFor();
    await dialog().getByRole("button", { name: ru.morning.next }).click();
    await dialog().getByText(ru.morning.step2).waitFor();
    await dialog().getByRole("button", { name: ru.morning.next }).click();
    await dialog().getByText(ru.morning.step3).waitFor();
    // 07:00 with a meeting 09:00–10:00 and a task at 12:00: the day opens at 08:00 and the task
    // takes half an hour.
    const windows = dialog().locator("[data-window]");
    await eventually(async () =>
      assert.deepEqual(await windows.evaluateAll((els) => els.map((el) => el.dataset.window)), [
        "08:00–09:00",
        "10:00–12:00",
        "12:30–22:00",
      ]),
    );
    await dialog().getByRole("combobox", { name: `${ru.morning.windows}: Позвонить маме` }).selectOption("08:00–09:00");
    await eventually(async () => {
      const [row] = await rows("SELECT due_date, due_time FROM tasks WHERE id = 't-today'");
      assert.deepEqual({ ...row }, { due_date: today, due_time: "08:00" });
    });
    await dialog().getByRole("button", { name: ru.morning.finish }).click();
    await page.getByText(ru.morning.done).waitFor();
    await dialog().waitFor({ state: "detached" });
    assert.equal(new URL(page.url()).search, "");
  });

  it("closes the day with a sentence and a mood in the diary", async () => {
    await main().getByRole("button", { name: ru.daySummary.button }).click();
    await dialog().getByText(fill(ru.daySummary.events, { done: 0, total: 1 })).waitFor();
    await dialog().getByLabel(ru.daySummary.learnedLabel).fill("  Утро решает всё  ");
    await dialog().getByRole("button", { name: fill(ru.daySummary.moodValue, { n: 4 }) }).click();
    await dialog().getByRole("button", { name: ru.daySummary.finish }).click();
    await page.getByText(ru.daySummary.saved).waitFor();
    const entries = await rows("SELECT date, text, mood, emotions, tags, origin FROM diary_entries");
    assert.deepEqual(
      entries.map((e) => ({ ...e })),
      [{ date: today, text: `${ru.daySummary.learnedPrefix}: Утро решает всё`, mood: 4, emotions: "[]", tags: "[]", origin: "manual" }],
    );
  });

  it("saves the weekly review once per week and shows it again after a reload", async () => {
    const open = async () => {
      await main().getByRole("button", { name: ru.weekly.button }).click();
      await dialog().getByText(ru.weekly.text).waitFor();
    };
    await open();
    await dialog().getByLabel(ru.weekly.wins).fill("Бегал три раза");
    await dialog().getByLabel(ru.weekly.focus).fill("Книга");
    await dialog().getByRole("button", { name: ru.weekly.save }).click();
    await page.getByText(ru.weekly.saved).waitFor();
    await page.reload();
    await open();
    await eventually(async () =>
      assert.equal(await dialog().getByLabel(ru.weekly.wins).inputValue(), "Бегал три раза"),
    );
    await dialog().getByLabel(ru.weekly.lessons).fill("Поздно ложился");
    await dialog().getByRole("button", { name: ru.weekly.save }).click();
    await dialog().waitFor({ state: "detached" });
    const reviews = await rows("SELECT wins, lessons, focus FROM weekly_reviews WHERE deleted_at IS NULL");
    assert.deepEqual(reviews.map((r) => ({ ...r })), [
      { wins: "Бегал три раза", lessons: "Поздно ложился", focus: "Книга" },
    ]);
  });

  it("opens the monthly review on the first start of a new month, once", async () => {
    const stored = async () =>
      (await rows("SELECT value FROM settings WHERE key = 'goals.last_review_month'"))[0]?.value;
    // The first start stored this month without showing the review.
    assert.equal(await stored(), JSON.stringify(today.slice(0, 7)));
    const nextMonthDay = addDays(`${today.slice(0, 7)}-28`, 5).slice(0, 7) + "-01";
    await page.clock.setFixedTime(moscow(nextMonthDay, "09:00"));
    await page.goto(`${host.origin}/goals`);
    const review = page.getByRole("dialog", { name: ru.goals.review.title });
    await review.getByText("Прочитать книгу").waitFor();
    await review.getByRole("button", { name: `${ru.goals.review.carry}: Прочитать книгу` }).click();
    await review.getByRole("button", { name: ru.goals.review.next }).click();
    const step2 = page.getByRole("dialog", { name: ru.goals.review.newTitle });
    await step2.getByRole("textbox").first().fill("  Пробежать 50 км ");
    await step2.getByRole("button", { name: ru.goals.review.finish }).click();
    await step2.waitFor({ state: "detached" });
    await eventually(async () => assert.equal(await stored(), JSON.stringify(nextMonthDay.slice(0, 7))));
    const goals = await rows("SELECT title, level, area, due_date FROM goals WHERE deleted_at IS NULL ORDER BY title");
    const lastDay = addDays(addDays(`${nextMonthDay.slice(0, 7)}-28`, 5).slice(0, 7) + "-01", -1);
    assert.deepEqual(goals.map((g) => ({ ...g })), [
      { title: "Пробежать 50 км", level: "month", area: "personal", due_date: lastDay },
      { title: "Прочитать книгу", level: "month", area: "personal", due_date: lastDay },
    ]);
    await page.reload();
    await page.locator("main h1").waitFor();
    await page.waitForTimeout(500);
    assert.equal(await page.getByRole("dialog").count(), 0);
  });
});

// The assistant answers through the reference server, so this suite signs in to one whose AI is
// the model stand-in; the stand-in puts the first task into the first free window.
describe("today's plan from the assistant", () => {
  let assisted;
  let host;
  let page;
  let today;
  const rows = (sql, params = []) => host.bridge("db_query", { sql, params });

  before(async () => {
    assisted = await openAppWithAssistant("day-planner");
    ({ host, page } = assisted);

    today = new Intl.DateTimeFormat("en-CA", { timeZone: ZONE }).format(new Date());
    await insertRows(host.bridge, "goals", [
      { id: "g-plan", parent_id: null, level: "month", area: "personal", status: "active", goal_type: "classic",
        title: "Запустить блог", created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    const task = (id, title, priority, goal_id = null) => ({
      id, title, priority, goal_id, due_date: null, created_at: WRITTEN, updated_at: WRITTEN,
    });
    await insertRows(host.bridge, "tasks", [
      task("t-mail", "Разобрать почту", 0),
      task("t-post", "Написать первый пост", 2, "g-plan"),
    ]);
    await insertRows(host.bridge, "calendars", [
      { id: "cal-plan", name: "Мой календарь", color: "#3b82f6", created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    await insertRows(host.bridge, "calendar_events", [
      { id: "e-call", calendar_id: "cal-plan", title: "Созвон", tz: ZONE,
        start_utc: moscow(today, "10:00").toISOString(), end_utc: moscow(today, "11:00").toISOString(),
        created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    // 09:00 in the morning whatever the machine's clock says: the first free window is 09:00–10:00.
    await page.clock.setFixedTime(moscow(today, "09:00"));
    await page.reload();
    await page.locator("main").getByRole("heading", { level: 1, name: ru.today.title }).waitFor();
  });

  after(async () => {
    await assisted?.close();
  });

  it("lists the assistant's blocks and adds the ticked one to the calendar at the adjusted time", async () => {
    await page.getByRole("button", { name: ru.ai.planButton }).click();
    const dialog = page.getByRole("dialog", { name: ru.ai.planTitle });
    const item = dialog.locator("[data-plan-item]");
    await item.getByRole("checkbox", { name: "Написать первый пост" }).waitFor();
    assert.equal(await item.count(), 1);
    assert.ok(await item.getByRole("checkbox").isChecked());
    assert.equal(await item.getByLabel(ru.calendar.fields.start).inputValue(), "09:00");
    assert.equal(await item.getByLabel(ru.calendar.fields.end).inputValue(), "10:00");
    await dialog.getByText(fill(ru.ai.skipped, { list: "Разобрать почту" })).waitFor();
    await dialog.getByText(ru.ai.planHint).waitFor();

    await item.getByLabel(ru.calendar.fields.end).fill("09:45");
    await dialog.getByRole("button", { name: fill(ru.ai.planConfirm, { n: 1 }) }).click();
    await page.getByText(fill(ru.ai.planAdded, { n: 1 })).waitFor();
    await dialog.waitFor({ state: "detached" });

    const [event] = await rows(
      "SELECT start_utc, end_utc, tz, rrule, reminders, goal_id, goal_weight, note FROM calendar_events " +
        "WHERE title = ? AND deleted_at IS NULL",
      ["Написать первый пост"],
    );
    assert.deepEqual(event, {
      start_utc: moscow(today, "09:00").toISOString(),
      end_utc: moscow(today, "09:45").toISOString(),
      tz: ZONE,
      rrule: null,
      reminders: "[10]",
      goal_id: "g-plan",
      goal_weight: 2,
      note: "Most important first.",
    });
    // Today's events are read again and show the new block.
    const events = page.locator("main section").filter({
      has: page.getByRole("heading", { name: ru.calendar.todayEvents, exact: true }),
    });
    await events.getByRole("button", { name: "Написать первый пост" }).waitFor();
  });
});
