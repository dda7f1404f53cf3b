import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createHabitReads } from "./habitReads";
import {
  badCheckDate,
  DONE_SINCE_SQL,
  createHabitsRepository,
  type HabitsRepository,
} from "./habitsRepository";
import type { HabitValues } from "./model";

// The habits repository against a database built from the host's migrations; assertions are on
// the rows the database holds.

let db: TestDatabase;
let repo: HabitsRepository;
let now: string;
let ids: number;

beforeEach(async () => {
  db = await openMigratedDatabase();
  ids = 0;
  now = "2025-03-10T08:00:00.000Z";
  repo = createHabitsRepository(db.adapter, {
    newId: () => `h-${String(++ids).padStart(2, "0")}`,
    now: () => now,
  });
});
afterEach(() => db.close());

const values = (title: string, more: Partial<HabitValues> = {}): HabitValues => ({
  title,
  min_version: null,
  schedule_type: "daily",
  schedule_json: null,
  goal_id: null,
  remind_at: null,
  streaks_enabled: true,
  archived: false,
  ...more,
});

describe("habits", () => {
  it("puts a new habit after every live one, archived included, and lists archived on request", async () => {
    const water = await repo.create(values("Стакан воды"));
    expect(water).toMatchObject({ sort: 1, streaks_enabled: true, archived: false });
    const reading = await repo.create(values("Чтение", { archived: true }));
    const gone = await repo.create(values("Удалённая"));
    await repo.remove(gone.id);
    const walk = await repo.create(
      values("Прогулка", {
        schedule_type: "weekdays",
        schedule_json: "[1,3,5]",
        streaks_enabled: false,
      }),
    );
    // The deleted habit held sort 3; the live maximum is 2 (the archived habit).
    expect(walk.sort).toBe(3);
    expect((await repo.list()).map((h) => h.title)).toEqual(["Стакан воды", "Прогулка"]);
    expect((await repo.list(true)).map((h) => h.id)).toEqual([water.id, reading.id, walk.id]);
    expect(db.rows("SELECT streaks_enabled, archived FROM habits WHERE id = ?", [walk.id])).toEqual(
      [{ streaks_enabled: 0, archived: 0 }],
    );
  });

  it("refuses a blank title and leaves no row", async () => {
    await expect(repo.create(values("   "))).rejects.toThrow("Название привычки");
    expect(db.rows("SELECT COUNT(*) AS n FROM habits")).toEqual([{ n: 0 }]);
  });

  it("updates fields and refuses a deleted habit", async () => {
    const habit = await repo.create(values("Зарядка"));
    now = "2025-03-11T09:00:00.000Z";
    const updated = await repo.update(habit.id, { archived: true, remind_at: "07:30" });
    expect(updated).toMatchObject({ archived: true, remind_at: "07:30", updated_at: now });
    await repo.remove(habit.id);
    await expect(repo.update(habit.id, { archived: false })).rejects.toThrow("Запись не найдена");
  });
});

describe("check-ins", () => {
  it("upserts one row per habit and day; unticking keeps the row with done = 0", async () => {
    const habit = await repo.create(values("Медитация"));
    await repo.setCheck(habit.id, "2025-03-10", true);
    now = "2025-03-10T21:00:00.000Z";
    await repo.setCheck(habit.id, "2025-03-10", false);
    expect(db.rows("SELECT * FROM habit_checks")).toEqual([
      { habit_id: habit.id, date: "2025-03-10", done: 0, updated_at: now },
    ]);
    expect(await repo.doneSince("2025-01-01")).toEqual(new Map());
    await repo.setCheck(habit.id, "2025-03-10", true);
    expect(await repo.doneSince("2025-01-01")).toEqual(
      new Map([[habit.id, new Set(["2025-03-10"])]]),
    );
  });

  it("refuses a day that is not a calendar day and an unknown habit", async () => {
    const habit = await repo.create(values("Сон до 23:00"));
    await expect(repo.setCheck(habit.id, "2025-02-29", true)).rejects.toThrow(badCheckDate);
    await expect(repo.setCheck("no-such-habit", "2025-03-01", true)).rejects.toThrow();
    expect(db.rows("SELECT COUNT(*) AS n FROM habit_checks")).toEqual([{ n: 0 }]);
  });

  it("reads ticks within the days asked for, per habit, never of a deleted habit", async () => {
    const a = await repo.create(values("A"));
    const b = await repo.create(values("B", { archived: true }));
    const deleted = await repo.create(values("C"));
    for (const day of ["2024-12-31", "2025-01-01", "2025-03-10", "2025-03-11"]) {
      await repo.setCheck(a.id, day, true);
    }
    await repo.setCheck(b.id, "2025-02-01", true);
    await repo.setCheck(deleted.id, "2025-02-01", true);
    await repo.remove(deleted.id);
    expect(await repo.doneSince("2025-01-01", "2025-03-10")).toEqual(
      new Map([
        [a.id, new Set(["2025-01-01", "2025-03-10"])],
        [b.id, new Set(["2025-02-01"])],
      ]),
    );
    // The tick row of the deleted habit stays in its table.
    expect(
      db.rows("SELECT COUNT(*) AS n FROM habit_checks WHERE habit_id = ?", [deleted.id]),
    ).toEqual([{ n: 1 }]);
  });

  it("reads the ticks through the table's key, one habit at a time", () => {
    const plan = db.rows(`EXPLAIN QUERY PLAN ${DONE_SINCE_SQL}`, ["2025-01-01", "2025-12-31"]);
    const details = plan.map((row) => String(row.detail)).join("\n");
    expect(details).toMatch(
      /SEARCH c USING INDEX sqlite_autoindex_habit_checks_1 \(habit_id=\? AND date>\? AND date<\?\)/,
    );
  });
});

describe("reads for goals", () => {
  it("names the goal's live habits that are not archived, in the habits' order", async () => {
    await db.adapter.execute(
      `INSERT INTO goals (id, level, title, area, goal_type, created_at, updated_at)
       VALUES ('g', 'month', 'Цель', 'health', 'habit', ?, ?)`,
      [now, now],
    );
    await repo.create(values("Первая", { goal_id: "g" }));
    await repo.create(values("Архивная", { goal_id: "g", archived: true }));
    await repo.create(values("Вторая", { goal_id: "g" }));
    const removed = await repo.create(values("Удалённая", { goal_id: "g" }));
    await repo.remove(removed.id);
    await repo.create(values("Чужая"));
    expect(await createHabitReads(db.adapter).titlesForGoal("g")).toEqual(["Первая", "Вторая"]);
  });
});
