import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createGoalsRepository } from "@planning/goals/goalsRepository";
import { createTasksRepository, type TasksRepository } from "./tasksRepository";

// The tasks repository against a database built from the host's migrations: the list's
// completion window, soft deletion, the bot's idempotence and the table's checks run for real.

const TODAY = "2026-11-27";
let db: TestDatabase;
let tasks: TasksRepository;
let now: number;
let ids: number;

beforeEach(async () => {
  db = await openMigratedDatabase();
  now = Date.parse("2026-11-27T09:00:00.000Z");
  ids = 0;
  const clock = {
    newId: () => `id-${String(++ids).padStart(3, "0")}`,
    now: () => new Date(now).toISOString(),
  };
  tasks = createTasksRepository(db.adapter, clock);
});
afterEach(() => db.close());

const later = (ms: number) => {
  now += ms;
};
const DAY = 86_400_000;

describe("tasks repository", () => {
  it("creates trimmed open tasks with area and goal, and lists them in creation order", async () => {
    const goal = await createGoalsRepository(db.adapter).create({
      title: "Здоровье",
      level: "month",
      area: "health",
    });
    const first = await tasks.create({ title: "  Бег  ", area: "health", goal_id: goal.id });
    later(1);
    await tasks.create({ title: "Отчёт", due_date: TODAY, due_time: "10:00", priority: 3 });
    expect(first).toMatchObject({
      title: "Бег",
      status: "open",
      done_at: null,
      sort: 0,
      origin_ref: null,
      area: "health",
      goal_id: goal.id,
    });
    expect((await tasks.list(new Date(now))).map((t) => t.title)).toEqual(["Бег", "Отчёт"]);
  });

  it("refuses what the table refuses: a time without a date, an unknown area or goal", async () => {
    await expect(tasks.create({ title: "x", due_time: "10:00" })).rejects.toThrow(/CHECK/);
    await expect(
      tasks.update((await tasks.create({ title: "y" })).id, { area: "moon" as never }),
    ).rejects.toThrow(/CHECK/);
    await expect(tasks.create({ title: "z", goal_id: "no-such-goal" })).rejects.toThrow(
      /FOREIGN KEY/,
    );
  });

  it("completes and reopens, and lists done tasks for 14 days after completion", async () => {
    const task = await tasks.create({ title: "Старое" });
    const done = await tasks.setDone(task.id, true);
    expect(done).toMatchObject({ status: "done", done_at: "2026-11-27T09:00:00.000Z" });
    expect(await tasks.list(new Date(now + 14 * DAY))).toHaveLength(1);
    expect(await tasks.list(new Date(now + 15 * DAY))).toHaveLength(0);
    expect(await tasks.setDone(task.id, false)).toMatchObject({ status: "open", done_at: null });
    expect(await tasks.list(new Date(now + 15 * DAY))).toHaveLength(1);
  });

  it("hides a removed task from every read and refuses to change it", async () => {
    const task = await tasks.create({ title: "Удалить" });
    await tasks.remove(task.id);
    expect(await tasks.list(new Date(now))).toEqual([]);
    await expect(tasks.update(task.id, { title: "Снова" })).rejects.toThrow("Запись не найдена");
    expect(db.rows("SELECT deleted_at FROM tasks")).toEqual([
      { deleted_at: "2026-11-27T09:00:00.000Z" },
    ]);
    // Undo brings it back as it was.
    await tasks.restore(task.id);
    expect(await tasks.list(new Date(now))).toMatchObject([{ id: task.id, title: "Удалить" }]);
  });

  it("quick-adds with the fields winning over the text and a time only with a date", async () => {
    expect(await tasks.quickAdd("Позвонить маме завтра в 15:00 !2", TODAY)).toMatchObject({
      title: "Позвонить маме",
      due_date: "2026-11-28",
      due_time: "15:00",
      priority: 2,
      note: null,
    });
    // The date field wins and the text's time still goes with it.
    expect(
      await tasks.quickAdd("отчёт завтра 9:00", TODAY, { due_date: "2026-12-05" }),
    ).toMatchObject({
      due_date: "2026-12-05",
      due_time: "09:00",
    });
    // A time field without any date is dropped; a priority field wins over "!".
    expect(
      await tasks.quickAdd("отчёт !3", TODAY, { due_time: "08:00", priority: 1 }),
    ).toMatchObject({
      due_date: null,
      due_time: null,
      priority: 1,
    });
    expect(await tasks.quickAdd("завтра", TODAY, { area: "career" })).toMatchObject({
      title: "завтра",
      due_date: "2026-11-28",
      area: "career",
    });
  });

  it("creates a bot task once per message, even after the task was deleted", async () => {
    const task = await tasks.addFromBot("msg-1", "купить хлеб завтра", TODAY);
    expect(task).toMatchObject({
      title: "Купить хлеб",
      due_date: "2026-11-28",
      origin_ref: "msg-1",
    });
    await tasks.remove(task!.id);
    expect(await tasks.addFromBot("msg-1", "купить хлеб завтра", TODAY)).toBeNull();
    expect(db.rows("SELECT COUNT(*) AS n FROM tasks")).toEqual([{ n: 1 }]);
  });
});
