import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createSettingsRepository } from "@data/settings/settingsRepository";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { activateCatalogue } from "@shell/i18n/translate";
import en from "@shell/locales/en.json";
import ru from "@shell/locales/ru.json";
import { loadStatistics, streakOf } from "./statistics";
import { activityValue, directShare, signedOneDecimal } from "./statisticsFormat";
import { createStatisticsSources } from "./statisticsRepositories";

const stamp = "2026-01-01T00:00:00.000Z";
// Mid-March in Warsaw (UTC+1): the month is 1–31 March, the week Monday 9 to Monday 16 March.
const now = new Date("2026-03-15T12:00:00.000Z");

let db: TestDatabase;
beforeEach(async () => {
  db = await openMigratedDatabase();
  await createSettingsRepository(db.adapter).set("user.tz", "Europe/Warsaw");
});
afterEach(() => {
  db.close();
  activateCatalogue("ru", ru);
});

const run = (sql: string, params: (string | number | null)[] = []) =>
  db.adapter.execute(sql, params);
const stats = () =>
  loadStatistics(createStatisticsSources(db.adapter, createSettingsRepository(db.adapter)), now);

async function food(date: string, deleted: string | null = null) {
  await run(
    `INSERT INTO health_food (id, date, title, kcal, created_at, updated_at, deleted_at)
     VALUES (?, ?, 'Суп', 100, ?, ?, ?)`,
    [`food-${date}-${deleted ?? ""}`, date, stamp, stamp, deleted],
  );
}

async function weight(date: string, kg: number) {
  await run(
    `INSERT INTO health_weight (id, date, kg, created_at, updated_at) VALUES (?, ?, ?, ?, ?)`,
    [`w-${date}`, date, kg, stamp, stamp],
  );
}

async function goalEvent(id: string, start: string, end: string, weight: 0 | 1 | 2) {
  await run(
    `INSERT OR IGNORE INTO calendars (id, name, created_at, updated_at)
     VALUES ('cal', 'Личный', ?, ?)`,
    [stamp, stamp],
  );
  await run(
    `INSERT OR IGNORE INTO goals (id, level, title, area, created_at, updated_at)
     VALUES ('g1', 'month', 'Книга', 'personal', ?, ?)`,
    [stamp, stamp],
  );
  await run(
    `INSERT INTO calendar_events (id, calendar_id, title, start_utc, end_utc, tz, goal_id,
                                  goal_weight, created_at, updated_at)
     VALUES (?, 'cal', 'Писать', ?, ?, 'Europe/Warsaw', 'g1', ?, ?, ?)`,
    [id, start, end, weight, stamp, stamp],
  );
}

async function doneTask(id: string, doneAt: string) {
  await run(
    `INSERT INTO tasks (id, title, status, done_at, created_at, updated_at)
     VALUES (?, 'Задача', 'done', ?, ?, ?)`,
    [id, doneAt, stamp, stamp],
  );
}

describe("the streak of days with records", () => {
  it.each([
    ["records today and on the 4 days before", ["11", "12", "13", "14", "15"], 5],
    ["no record today, records on the 4 days before", ["11", "12", "13", "14"], 4],
    ["a gap the day before yesterday", ["10", "11", "12", "14", "15"], 2],
    ["nothing since the day before yesterday", ["12", "13"], 0],
  ])("%s", async (_case, days, current) => {
    for (const day of days) await food(`2026-03-${day}`);
    await food("2026-03-09", "2026-03-10T00:00:00.000Z"); // deleted rows do not count
    expect((await stats()).streak.current).toBe(current);
  });

  it("gathers every kind of record, counts each date once and finds the longest run", async () => {
    await food("2026-02-01");
    await weight("2026-02-02", 80);
    await run(
      `INSERT INTO diary_entries (id, date, created_at, updated_at) VALUES ('d1', '2026-02-03', ?, ?)`,
      [stamp, stamp],
    );
    await doneTask("t1", "2026-02-04T10:00:00.000Z");
    await run(
      `INSERT INTO event_done (event_id, occurrence_start, done_at)
       VALUES ('e', '2026-02-05T09:00:00.000Z', '2026-02-05T10:00:00.000Z')`,
    );
    await food("2026-02-05");
    await food("2026-03-15");
    expect((await stats()).streak).toEqual({ current: 1, longest: 5, total: 6 });
  });

  it("ignores texts that are not dates", () => {
    expect(streakOf(["2026-03-15", "", "garbage", "2026-03-14"], "2026-03-15")).toEqual({
      current: 2,
      longest: 2,
      total: 2,
    });
  });
});

describe("time for goals", () => {
  it("counts overlapping goal events once and clips them to the week", async () => {
    // 10:00–11:00 and 10:30–11:30 local on Tuesday 10 March: 90 minutes, all of them direct.
    await goalEvent("e1", "2026-03-10T09:00:00.000Z", "2026-03-10T10:00:00.000Z", 2);
    await goalEvent("e2", "2026-03-10T09:30:00.000Z", "2026-03-10T10:30:00.000Z", 2);
    // Sunday 8 March 23:00 to Monday 9 March 01:00 local: one hour inside the week.
    await goalEvent("e3", "2026-03-08T22:00:00.000Z", "2026-03-09T00:00:00.000Z", 1);
    // Linked but with weight 0: not goal time.
    await goalEvent("e4", "2026-03-11T09:00:00.000Z", "2026-03-11T10:00:00.000Z", 0);
    const { week, month } = (await stats()).goalTime;
    expect([week.goal, week.direct]).toEqual([150, 90]);
    expect([month.goal, month.direct]).toEqual([210, 90]);
    expect(directShare(week.direct, week.goal)).toBe("60%");
  });

  it("shows the direct share as a dash when there was no goal time", async () => {
    const { week } = (await stats()).goalTime;
    expect(week.goal).toBe(0);
    expect(directShare(week.direct, week.goal)).toBe("—");
  });
});

describe("the month's figures", () => {
  it.each([
    [
      "the only weight of the month against the last one before",
      [
        ["2026-02-20", 81.2],
        ["2026-03-05", 80.0],
      ],
      { last: 80, delta: -1.2 },
    ],
    [
      "no weight before the month: against the month's first",
      [
        ["2026-03-02", 80.0],
        ["2026-03-10", 80.4],
      ],
      { last: 80.4, delta: 0.4 },
    ],
    ["no weight in the month", [["2026-02-20", 81.2]], null],
  ] as const)("weight: %s", async (_case, rows, expected) => {
    for (const [date, kg] of rows) await weight(date, kg);
    expect((await stats()).weight).toEqual(expected);
  });

  it("counts a done task on the UTC date of its done time", async () => {
    await doneTask("just-after-midnight-utc", "2026-03-01T00:05:00.000Z");
    // 00:30 on 1 March in Warsaw, but still 28 February in UTC.
    await doneTask("before-midnight-utc", "2026-02-28T23:30:00.000Z");
    await doneTask("next-month", "2026-04-01T00:00:00.000Z");
    expect((await stats()).tasksDone).toBe(1);
  });

  it("counts goals by status and the month and year of their last change", async () => {
    const goal = (id: string, status: string, updated: string, deleted: string | null = null) =>
      run(
        `INSERT INTO goals (id, level, title, area, status, created_at, updated_at, deleted_at)
         VALUES (?, 'year', 'Цель', 'health', ?, ?, ?, ?)`,
        [id, status, stamp, updated, deleted],
      );
    await goal("a1", "active", stamp);
    await goal("a2", "active", stamp, stamp);
    await goal("d1", "done", "2026-03-02T10:00:00.000Z");
    await goal("d2", "done", "2026-01-10T10:00:00.000Z");
    await goal("d3", "done", "2025-12-31T10:00:00.000Z");
    await goal("p1", "paused", "2026-03-02T10:00:00.000Z");
    expect((await stats()).goals).toEqual({ active: 1, doneMonth: 1, doneYear: 2 });
  });

  it("groups the month's workouts by type, most frequent first, with custom names", async () => {
    const activity = (
      id: string,
      date: string,
      type: string,
      custom: string | null,
      m: number | null,
      s: number | null,
    ) =>
      run(
        `INSERT INTO health_activity (id, date, type, custom_type_id, distance_m, duration_sec,
                                      created_at, updated_at)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
        [id, date, type, custom, m, s, stamp, stamp],
      );
    await activity("r1", "2026-03-02", "run", null, 5000, 1800);
    await activity("r2", "2026-03-04", "run", null, 7500, 2700);
    await activity("g1", "2026-03-03", "custom", "at-gym", null, 3600);
    await activity("old", "2026-02-27", "run", null, 5000, 1800);
    const groups = (await stats()).activity;
    expect(groups.map((g) => [g.type, g.customName, g.count])).toEqual([
      ["run", null, 2],
      ["custom", "Тренировка в зале", 1],
    ]);
    activateCatalogue("en", en);
    expect(groups.map(activityValue)).toEqual([
      "2 workouts · 12,5 km · 1 h 15 min",
      "1 workouts · 1 h",
    ]);
  });

  it("sums the month's money in the main currency and counts items without a rate", async () => {
    await createSettingsRepository(db.adapter).set("finance.main_currency", "EUR");
    await run(
      `INSERT INTO fin_categories (id, name, kind, created_at, updated_at)
       VALUES ('c', 'Разное', 'expense', ?, ?)`,
      [stamp, stamp],
    );
    await run(
      `INSERT INTO fx_rates (base, quote, date, rate) VALUES ('USD', 'EUR', '2026-03-01', '0.5')`,
    );
    const tx = (id: string, kind: string, minor: number, currency: string, date: string) =>
      run(
        `INSERT INTO fin_transactions (id, kind, amount_minor, currency, date, category_id,
                                       created_at, updated_at)
         VALUES (?, ?, ?, ?, ?, 'c', ?, ?)`,
        [id, kind, minor, currency, date, stamp, stamp],
      );
    await tx("i", "income", 10000, "EUR", "2026-03-03");
    await tx("e", "expense", 2000, "USD", "2026-03-04");
    await tx("x", "expense", 500, "PLN", "2026-03-05");
    await tx("old", "income", 99900, "EUR", "2026-02-28");
    expect((await stats()).finance).toEqual({
      income: 10000,
      expense: 1000,
      balance: 9000,
      missingFx: 1,
      tooLarge: 0,
      currency: "EUR",
    });
  });

  it("averages the diary's moods to one decimal, or gives none without moods", async () => {
    const entry = (id: string, date: string, mood: number | null) =>
      run(
        `INSERT INTO diary_entries (id, date, mood, created_at, updated_at) VALUES (?, ?, ?, ?, ?)`,
        [id, date, mood, stamp, stamp],
      );
    await entry("n", "2026-03-01", null);
    expect((await stats()).diary).toEqual({ entries: 1, mood: null });
    await entry("a", "2026-03-02", 4);
    await entry("b", "2026-03-03", 5);
    await entry("c", "2026-03-04", 5);
    expect((await stats()).diary).toEqual({ entries: 4, mood: 4.7 });
  });

  it("writes a weight change with its sign", () => {
    expect([-1.2, 0.4, 0].map(signedOneDecimal)).toEqual(["-1,2", "+0,4", "0,0"]);
  });
});
