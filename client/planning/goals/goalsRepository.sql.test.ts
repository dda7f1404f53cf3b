import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createHabitsRepository } from "@planning/habits/habitsRepository";
import type { NewGoal } from "./goalsRepository";
import { createGoalsRepositories, type GoalsRepositories } from "./goalsRepositories";
import type { Goal } from "./model";

// The goals repositories against a database built from the host's migrations: their own SQL
// (the progress aggregate, the log, deletion, milestone positions) runs for real and the
// assertions are on rows.

let db: TestDatabase;
let repos: GoalsRepositories;
let now: number;
let ids: number;
const clock = {
  newId: () => `id-${String(++ids).padStart(3, "0")}`,
  now: () => new Date(now).toISOString(),
};

beforeEach(async () => {
  db = await openMigratedDatabase();
  now = Date.parse("2025-03-10T23:30:00.000Z");
  ids = 0;
  repos = createGoalsRepositories(
    db.adapter,
    { get: () => Promise.reject(new Error("no settings in these tests")) },
    clock,
  );
});
afterEach(() => db.close());

/** The progress map of the given goals, or of every live goal. */
async function progressMap(goals?: readonly Goal[]) {
  return repos.progress.progressMap(goals ?? (await repos.goals.list()));
}

/** What the board does for a day: plan the log from today's map and write it. */
async function logAllProgress(today: string) {
  const rows = await repos.progress.plannedLog(today, await progressMap());
  await repos.progress.writeLog(rows);
  return rows;
}

const goal = (fields: Partial<NewGoal> & Pick<NewGoal, "title">): Promise<{ id: string }> =>
  repos.goals.create({ level: "month", area: "health", ...fields });

/**
 * A habit linked to the goal, made and ticked through the habits domain's own repository, so the
 * progress map counts the rows habits really writes.
 */
async function habit(id: string, goalId: string, fields: { archived?: true; deleted?: true } = {}) {
  const habits = createHabitsRepository(db.adapter, clock);
  await habits.create(
    {
      title: `Привычка ${id}`,
      min_version: null,
      schedule_type: "daily",
      schedule_json: null,
      goal_id: goalId,
      remind_at: null,
      streaks_enabled: true,
      archived: fields.archived ?? false,
    },
    id,
  );
  if (fields.deleted) await habits.remove(id);
}

/** Ticks the day; unticking keeps the row with done = 0, as the page does. */
async function check(habitId: string, date: string, done: 0 | 1 = 1) {
  const habits = createHabitsRepository(db.adapter, clock);
  await habits.setCheck(habitId, date, true);
  if (done === 0) await habits.setCheck(habitId, date, false);
}

describe("progress of goals measured by their type", () => {
  it("counts done check-ins of the linked live habits from the goal's creation day (UTC)", async () => {
    // Created 2025-03-10 23:30 UTC: the 10th counts, the 9th does not.
    const run = await goal({ title: "Бегать 10 раз", goal_type: "habit", target_value: 10 });
    const other = await goal({ title: "Читать", goal_type: "habit", target_value: 4 });
    await habit("archived", run.id, { archived: true });
    await habit("deleted", run.id, { deleted: true });
    await habit("elsewhere", other.id);
    await check("archived", "2025-03-09");
    await check("archived", "2025-03-10");
    await check("archived", "2025-03-11", 0);
    await check("archived", "2025-03-12");
    await check("deleted", "2025-03-12");
    await check("elsewhere", "2025-03-12");

    const progress = await progressMap();
    expect(progress.get(run.id)).toBe(20);
    expect(progress.get(other.id)).toBe(25);
  });

  it("gives nothing to a deleted goal's habits and names only active habits", async () => {
    const run = await goal({ title: "Бегать", goal_type: "habit", target_value: 2 });
    await habit("a", run.id);
    await habit("b", run.id);
    await habit("old", run.id, { archived: true });
    await check("a", "2025-03-11");
    expect(await repos.habits.titlesForGoal(run.id)).toEqual(["Привычка a", "Привычка b"]);
    await repos.goals.deleteGoal(run.id);
    expect((await progressMap()).has(run.id)).toBe(false);
    // Even when handed the goal as if it were live, the aggregate skips a deleted goal's habits.
    const aggregate = await progressMap([{ ...(await fetchRaw(run.id)), deleted_at: null }]);
    expect(aggregate.get(run.id)).toBe(0);
  });

  it("sums live values for a target goal and counts done live milestones", async () => {
    const swim = await goal({ title: "Проплыть 100 км", goal_type: "target", target_value: 100 });
    const steps = await goal({ title: "Подготовка", goal_type: "milestones" });
    await repos.items.addValue(swim.id, "2025-03-11", 30, null);
    await repos.items.addValue(swim.id, "2025-03-12", 20.5, "утро");
    await repos.items.addValue(swim.id, "2025-03-12", 100, null);
    const [wrong] = (await repos.items.values(swim.id)).filter((v) => v.value === 100);
    await repos.items.removeValue(wrong!.id);
    for (const title of ["Кроссовки", "План", "Врач", "Лишнее"])
      await repos.items.addMilestone(steps.id, title);
    const [first, , , extra] = await repos.items.milestones(steps.id);
    await repos.items.setMilestone(first!.id, true);
    await repos.items.setMilestone(extra!.id, true);
    await repos.items.removeMilestone(extra!.id);

    const progress = await progressMap();
    expect(progress.get(swim.id)).toBe(50.5);
    expect(progress.get(steps.id)).toBeCloseTo(100 / 3, 10);
  });
});

async function fetchRaw(id: string) {
  const [row] = await repos.goals.list({ includeDeleted: true, where: { id } });
  return row!;
}

describe("the daily progress log", () => {
  it("writes one row per goal and day, rewrites it in place and skips goals that did not move", async () => {
    const swim = await goal({ title: "Проплыть 100 км", goal_type: "target", target_value: 100 });
    const flag = await goal({ title: "Сдать экзамен", goal_type: "boolean" });
    await repos.items.addValue(swim.id, "2025-03-11", 10, null);

    expect(await logAllProgress("2025-03-11")).toHaveLength(2);
    await repos.items.addValue(swim.id, "2025-03-11", 2.25, null);
    expect(await logAllProgress("2025-03-11")).toEqual([
      { goal_id: swim.id, date: "2025-03-11", progress: 12.3 },
    ]);
    expect(await logAllProgress("2025-03-12")).toEqual([]);
    await repos.goals.setStatus(flag.id, "done");
    await logAllProgress("2025-03-13");

    expect(
      db.rows("SELECT goal_id, date, progress FROM goal_progress_log ORDER BY goal_id, date"),
    ).toEqual([
      { goal_id: swim.id, date: "2025-03-11", progress: 12.3 },
      { goal_id: flag.id, date: "2025-03-11", progress: 0 },
      { goal_id: flag.id, date: "2025-03-13", progress: 100 },
    ]);
    expect(await repos.progress.history(flag.id)).toEqual([
      { date: "2025-03-13", progress: 100 },
      { date: "2025-03-11", progress: 0 },
    ]);
  });

  it("shows the last ten days, newest first", async () => {
    const flag = await goal({ title: "Сдать экзамен", goal_type: "boolean" });
    const days = Array.from({ length: 12 }, (_, i) => `2025-02-${String(i + 1).padStart(2, "0")}`);
    await db.adapter.batch(
      days.map((date, i) => ({
        sql: "INSERT INTO goal_progress_log (goal_id, date, progress) VALUES (?, ?, ?)",
        params: [flag.id, date, i],
      })),
    );
    const history = await repos.progress.history(flag.id);
    expect(history.map((entry) => entry.date)).toEqual(days.slice(2).reverse());
  });
});

describe("soft deletion", () => {
  it("frees the live children, hides the goal and leaves everything else in place", async () => {
    const year = await goal({ title: "Год", level: "year" });
    const month = await goal({ title: "Месяц", parent_id: year.id });
    const gone = await goal({ title: "Удалённый", parent_id: year.id });
    await repos.goals.deleteGoal(gone.id);
    now += 60_000;
    await repos.goals.deleteGoal(year.id);

    expect((await repos.goals.list()).map((g) => g.title)).toEqual(["Месяц"]);
    expect(
      db.rows("SELECT title, parent_id, deleted_at, updated_at FROM goals ORDER BY title"),
    ).toEqual([
      {
        title: "Год",
        parent_id: null,
        deleted_at: "2025-03-10T23:31:00.000Z",
        updated_at: "2025-03-10T23:31:00.000Z",
      },
      { title: "Месяц", parent_id: null, deleted_at: null, updated_at: "2025-03-10T23:31:00.000Z" },
      // Already deleted: keeps its parent and its deletion time.
      {
        title: "Удалённый",
        parent_id: year.id,
        deleted_at: "2025-03-10T23:30:00.000Z",
        updated_at: "2025-03-10T23:30:00.000Z",
      },
    ]);
    expect(await repos.goals.get(month.id)).toMatchObject({ parent_id: null });
  });

  it("is taken back with its freed children, but not over a later move or deletion", async () => {
    const year = await goal({ title: "Год", level: "year" });
    const other = await goal({ title: "Другой год", level: "year" });
    const stays = await goal({ title: "Месяц", parent_id: year.id });
    const moved = await goal({ title: "Перенесённый", parent_id: year.id });
    const removed = await goal({ title: "Удалённый", parent_id: year.id });
    const deleted = await repos.goals.deleteGoal(year.id);
    expect(deleted).toEqual({
      id: year.id,
      deletedAt: "2025-03-10T23:30:00.000Z",
      orphanIds: [stays.id, moved.id, removed.id],
    });
    now += 60_000;
    await repos.goals.move(moved.id, other.id);
    await repos.goals.deleteGoal(removed.id);
    now += 60_000;
    await repos.goals.restoreGoal(deleted);

    expect(
      db.rows("SELECT title, parent_id, deleted_at IS NOT NULL AS gone FROM goals ORDER BY title"),
    ).toEqual([
      { title: "Год", parent_id: null, gone: 0 },
      { title: "Другой год", parent_id: null, gone: 0 },
      { title: "Месяц", parent_id: year.id, gone: 0 },
      { title: "Перенесённый", parent_id: other.id, gone: 0 },
      { title: "Удалённый", parent_id: null, gone: 1 },
    ]);
    expect((await repos.goals.get(year.id))?.updated_at).toBe("2025-03-10T23:32:00.000Z");
  });

  it("restores only the deletion it was given", async () => {
    const month = await goal({ title: "Месяц" });
    const first = await repos.goals.deleteGoal(month.id);
    await repos.goals.restoreGoal(first);
    now += 60_000;
    await repos.goals.deleteGoal(month.id);
    // An Undo of the earlier deletion arriving late must not bring back the later one.
    await repos.goals.restoreGoal(first);
    expect(await repos.goals.list()).toEqual([]);
  });

  it("refuses to update a deleted goal", async () => {
    const month = await goal({ title: "Месяц" });
    await repos.goals.deleteGoal(month.id);
    await expect(repos.goals.update(month.id, { title: "Снова" })).rejects.toThrow(
      "Запись не найдена",
    );
    expect(db.rows("SELECT title FROM goals")).toEqual([{ title: "Месяц" }]);
  });
});

describe("milestones", () => {
  it("keep their order, and a deleted one keeps its position reserved", async () => {
    const steps = await goal({ title: "Подготовка", goal_type: "milestones" });
    for (const title of ["  Первый  ", "Второй", "Третий"])
      await repos.items.addMilestone(steps.id, title);
    const second = (await repos.items.milestones(steps.id))[1]!;
    await repos.items.removeMilestone(second.id);
    await repos.items.addMilestone(steps.id, "Четвёртый");

    expect((await repos.items.milestones(steps.id)).map((m) => [m.title, m.sort, m.done])).toEqual([
      ["Первый", 1, false],
      ["Третий", 3, false],
      ["Четвёртый", 4, false],
    ]);
    expect(
      db.rows("SELECT count(*) AS n FROM goal_milestones WHERE deleted_at IS NOT NULL"),
    ).toEqual([{ n: 1 }]);
  });

  it("of two goals do not share positions", async () => {
    const a = await goal({ title: "A", goal_type: "milestones" });
    const b = await goal({ title: "B", goal_type: "milestones" });
    await repos.items.addMilestone(a.id, "a1");
    await repos.items.addMilestone(b.id, "b1");
    await repos.items.addMilestone(a.id, "a2");
    expect((await repos.items.milestones(a.id)).map((m) => m.sort)).toEqual([1, 2]);
    expect((await repos.items.milestones(b.id)).map((m) => m.sort)).toEqual([1]);
  });
});
