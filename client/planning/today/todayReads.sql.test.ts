import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { SqlValue } from "@data/adapter";
import { createSettingsRepository } from "@data/settings/settingsRepository";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { loadGoalBoard } from "@planning/goals/goalBoard";
import { createGoalsRepositories } from "@planning/goals/goalsRepositories";
import { loadHabitList } from "@planning/habits/habitList";
import { createHabitsRepository } from "@planning/habits/habitsRepository";
import { groupTasks } from "@planning/tasks/grouping";
import { loadTaskList } from "@planning/tasks/taskList";
import { createTasksRepository } from "@planning/tasks/tasksRepository";
import { createDayHabitReads } from "./dayHabits";
import { createDayTaskReads } from "./dayTasks";
import { focusFirst } from "./focus";
import { loadMonthGoals } from "./monthGoals";
import { activeMonthGoals } from "./monthlyReview";

// Today's narrow reads against the migrated schema: each must give the card exactly what the
// whole list would, while reading only the rows the card shows.

let db: TestDatabase;
const stamp = "2025-03-01T08:00:00.000Z";
// 23:30 in UTC is already 1 April in Moscow: the zone decides the day and the month.
const now = new Date("2025-03-31T23:30:00.000Z");

beforeEach(async () => {
  db = await openMigratedDatabase();
  await setting("user.tz", "Europe/Moscow");
});
afterEach(() => db.close());

async function setting(key: string, value: unknown) {
  await db.adapter.execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)", [
    key,
    JSON.stringify(value),
  ]);
}

async function insert(table: string, row: Record<string, SqlValue>) {
  const columns = Object.keys(row);
  await db.adapter.execute(
    `INSERT INTO ${table} (${columns.join(", ")}) VALUES (${columns.map(() => "?").join(", ")})`,
    Object.values(row),
  );
}

const settings = () => createSettingsRepository(db.adapter);
const noWrites = { run: (write: () => Promise<void>) => write() };

describe("the goals card", () => {
  async function goal(id: string, values: Record<string, SqlValue>) {
    await insert("goals", {
      id,
      level: "month",
      title: id,
      area: "personal",
      status: "active",
      created_at: stamp,
      updated_at: stamp,
      ...values,
    });
  }

  beforeEach(async () => {
    // April in Moscow: due in April, or undated and created on 1 April Moscow time.
    await goal("a-due", { due_date: "2025-04-30", sort: 3 });
    await goal("a-made", { created_at: "2025-03-31T21:10:00.000Z", sort: 1 });
    await goal("a-values", { due_date: "2025-04-10", goal_type: "target", target_value: 10 });
    await goal("a-milestones", { due_date: "2025-04-20", goal_type: "milestones" });
    await goal("a-habit", { due_date: "2025-04-20", goal_type: "habit", target_value: 4 });
    await goal("a-auto", { due_date: "2025-04-25", sort: 9 });
    await goal("a-auto-child", { parent_id: "a-auto", status: "done", due_date: "2025-04-02" });
    await goal("march", { due_date: "2025-03-31" });
    await goal("march-made", { created_at: "2025-03-31T20:50:00.000Z" });
    await goal("done", { due_date: "2025-04-30", status: "done" });
    await goal("quarter", { level: "quarter", due_date: "2025-04-30" });
    await goal("gone", { due_date: "2025-04-30", deleted_at: stamp });
    for (const [id, value] of [
      ["v1", 3],
      ["v2", 4],
    ] as const) {
      await insert("goal_values", {
        id,
        goal_id: "a-values",
        date: "2025-04-01",
        value,
        created_at: stamp,
        updated_at: stamp,
      });
    }
    await insert("goal_milestones", {
      id: "m1",
      goal_id: "a-milestones",
      title: "step",
      done: 1,
      sort: 1,
      created_at: stamp,
      updated_at: stamp,
    });
    await insert("goal_milestones", {
      id: "m2",
      goal_id: "a-milestones",
      title: "step",
      done: 0,
      sort: 2,
      created_at: stamp,
      updated_at: stamp,
    });
    await insert("habits", {
      id: "h",
      title: "h",
      schedule_type: "daily",
      goal_id: "a-habit",
      created_at: stamp,
      updated_at: stamp,
    });
    await insert("habit_checks", { habit_id: "h", date: "2025-03-30", done: 1, updated_at: stamp });
  });

  it("shows what the whole board would, and logs only the progress that moved", async () => {
    await setting("goals.today_widget_limit", 10);
    const repositories = createGoalsRepositories(db.adapter, settings());
    const month = await loadMonthGoals(repositories, noWrites, now);
    const board = await loadGoalBoard(repositories, noWrites, now);
    const expected = activeMonthGoals(board.goals, "2025-04", board.timeZone);
    expect(month.today).toBe("2025-04-01");
    expect(month.goals.map((g) => g.id)).toEqual(expected.map((g) => g.id));
    expect(new Set(month.goals.map((g) => g.id))).toEqual(
      new Set(["a-due", "a-made", "a-values", "a-milestones", "a-habit", "a-auto"]),
    );
    for (const shown of month.goals)
      expect([shown.id, month.progress.get(shown.id)]).toEqual([
        shown.id,
        board.progress.get(shown.id),
      ]);
    expect(month.progress.get("a-values")).toBe(70);
    expect(month.progress.get("a-milestones")).toBe(50);
    expect(month.progress.get("a-auto")).toBe(100);

    // The board logged every goal; the card finds nothing that moved and writes nothing more.
    await new Promise((resolve) => setTimeout(resolve, 50));
    const logged = db.rows("SELECT goal_id, progress FROM goal_progress_log ORDER BY goal_id");
    await db.adapter.execute("DELETE FROM goal_progress_log WHERE goal_id <> 'a-values'");
    await db.adapter.execute("UPDATE goal_progress_log SET progress = 1");
    await loadMonthGoals(repositories, noWrites, now);
    await new Promise((resolve) => setTimeout(resolve, 50));
    const relogged = db.rows("SELECT goal_id, date, progress FROM goal_progress_log");
    // Only the card's goals are written, and the one whose logged value differs is replaced.
    expect(relogged.map((row) => row.goal_id).sort()).toEqual(month.goals.map((g) => g.id).sort());
    expect(relogged.find((row) => row.goal_id === "a-values")).toEqual({
      goal_id: "a-values",
      date: "2025-04-01",
      progress: 70,
    });
    expect(logged.length).toBeGreaterThan(relogged.length);
  });

  it("keeps to the card's limit in goal order", async () => {
    await setting("goals.today_widget_limit", 2);
    const repositories = createGoalsRepositories(db.adapter, settings());
    const month = await loadMonthGoals(repositories, noWrites, now);
    const board = await loadGoalBoard(repositories, noWrites, now);
    const first = activeMonthGoals(board.goals, "2025-04", board.timeZone).slice(0, 2);
    expect(month.goals.map((g) => g.id)).toEqual(first.map((g) => g.id));
  });
});

describe("the task cards", () => {
  async function task(id: string, values: Record<string, SqlValue>) {
    await insert("tasks", {
      id,
      title: id,
      status: "open",
      created_at: stamp,
      updated_at: stamp,
      ...values,
    });
  }

  beforeEach(async () => {
    for (let i = 0; i < 12; i += 1)
      await task(`late-${String(i).padStart(2, "0")}`, {
        due_date: `2025-03-${String(10 + i)}`,
        priority: i % 3,
      });
    await task("today-timed", { due_date: "2025-04-01", due_time: "09:00" });
    await task("today-high", { due_date: "2025-04-01", priority: 2 });
    await task("tomorrow", { due_date: "2025-04-02" });
    await task("done-late", { due_date: "2025-03-01", status: "done", done_at: stamp });
    await task("gone", { due_date: "2025-03-01", deleted_at: stamp });
    for (let i = 0; i < 10; i += 1)
      await task(`undated-${i}`, { priority: i === 7 ? 2 : 0, sort: 10 - i });
  });

  async function both() {
    const day = await createDayTaskReads(db.adapter, settings()).dayTasks(now);
    const whole = await loadTaskList(
      { tasks: createTasksRepository(db.adapter), settings: settings() },
      now,
    );
    return { day, whole };
  }

  const shown = (list: Awaited<ReturnType<typeof both>>["day"], focus: string[]) => {
    const groups = groupTasks(list.tasks, list.today);
    return {
      today: focusFirst([...groups.overdue, ...groups.today], focus).map((t) => t.id),
      inbox: groups.someday.slice(0, 8).map((t) => t.id),
    };
  };

  it("reads the rows both cards show, focus tasks included wherever they fall", async () => {
    const focus = ["today-timed", "late-00"];
    await setting("today.focus", { date: "2025-04-01", ids: focus });
    const { day, whole } = await both();
    expect(day.today).toBe("2025-04-01");
    expect(shown(day, focus)).toEqual(shown(whole, focus));
    expect(day.tasks.length).toBeLessThanOrEqual(8 + 2 + 8);
    expect(day.tasks.map((t) => t.id)).not.toContain("tomorrow");
  });

  it.each([
    ["an unreadable focus", "not json"],
    ["a focus without ids", JSON.stringify({ date: "2025-04-01" })],
  ])("still reads with %s", async (_, stored) => {
    await db.adapter.execute("INSERT INTO settings (key, value) VALUES ('today.focus', ?)", [
      stored,
    ]);
    const { day, whole } = await both();
    expect(shown(day, [])).toEqual(shown(whole, []));
  });
});

describe("the habits card", () => {
  it("gives every habit not archived the statistics of the whole list", async () => {
    for (const [id, archived] of [
      ["daily", 0],
      ["weekly", 0],
      ["old", 1],
    ] as const)
      await insert("habits", {
        id,
        title: id,
        schedule_type: id === "weekly" ? "times_per_week" : "daily",
        schedule_json: id === "weekly" ? JSON.stringify({ times: 3 }) : null,
        archived,
        created_at: "2023-01-01T08:00:00.000Z",
        updated_at: stamp,
      });
    // Two years of every-other-day ticks, and one a year and a day ago (outside the window).
    for (let day = 0; day < 730; day += 2) {
      const date = new Date(Date.UTC(2025, 3, 1) - day * 86_400_000).toISOString().slice(0, 10);
      for (const id of ["daily", "weekly", "old"])
        await insert("habit_checks", { habit_id: id, date, done: 1, updated_at: stamp });
    }
    const day = await createDayHabitReads(db.adapter, settings()).dayHabits(now);
    const whole = await loadHabitList(createHabitsRepository(db.adapter), false, "2025-04-01");
    expect(day.today).toBe("2025-04-01");
    expect(day.items.map((item) => [item.habit.id, item.stats, [...item.ticked].sort()])).toEqual(
      whole.items.map((item) => [item.habit.id, item.stats, [...item.ticked].sort()]),
    );
    expect(day.items.map((item) => item.habit.id)).toEqual(["daily", "weekly"]);
  });
});
