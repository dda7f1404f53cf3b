import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createGoalsRepository, GoalMoveError, type GoalsRepository } from "./goalsRepository";

// The goals table's own rules on a database built from the host's migrations.

let db: TestDatabase;
let repo: GoalsRepository;
let ids: number;
let now: string;

beforeEach(async () => {
  db = await openMigratedDatabase();
  ids = 0;
  now = "2025-03-01T10:00:00.000Z";
  repo = createGoalsRepository(db.adapter, {
    newId: () => `id-${String(++ids).padStart(3, "0")}`,
    now: () => now,
  });
});
afterEach(() => db.close());

describe("goals repository", () => {
  it("lists by sort, then by creation time, and reads flags as booleans", async () => {
    const late = await repo.create({ title: "Поздняя", level: "month", area: "health" });
    now = "2025-01-01T00:00:00.000Z";
    const first = await repo.create({ title: "Первая", level: "month", area: "health" });
    const movedDown = await repo.create({ title: "Ниже", level: "month", area: "health" });
    await repo.update(movedDown.id, { sort: 1 });
    await repo.update(first.id, { achievable_confirmed: true });

    const goals = await repo.list();
    expect(goals.map((g) => g.id)).toEqual([first.id, late.id, movedDown.id]);
    expect(goals[0]?.achievable_confirmed).toBe(true);
    expect(goals[1]?.achievable_confirmed).toBe(false);
  });

  it("refuses an invalid move with the reason and writes nothing", async () => {
    const year = await repo.create({ title: "Год", level: "year", area: "health" });
    const month = await repo.create({ title: "Месяц", level: "month", area: "health" });
    const before = db.rows("SELECT id, parent_id, updated_at FROM goals ORDER BY id");

    const failure = await repo.move(year.id, month.id).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(GoalMoveError);
    expect((failure as GoalMoveError).reason).toBe("level");
    expect((failure as Error).message).toBe("Нельзя перенести цель: level");
    expect(db.rows("SELECT id, parent_id, updated_at FROM goals ORDER BY id")).toEqual(before);
  });

  it("clears the stored reason on a status change without one", async () => {
    const goal = await repo.create({ title: "Месяц", level: "month", area: "health" });
    await repo.setStatus(goal.id, "dropped", "Не успеваю");
    now = "2025-03-02T10:00:00.000Z";
    await repo.setStatus(goal.id, "active");
    expect(db.rows("SELECT status, status_reason, updated_at FROM goals")).toEqual([
      { status: "active", status_reason: null, updated_at: now },
    ]);
  });

  it("stores linked values and leaves deleted goals alone", async () => {
    const live = await repo.create({ title: "Вес", level: "month", area: "health" });
    const gone = await repo.create({ title: "Бег", level: "month", area: "health" });
    await repo.deleteGoal(gone.id);
    now = "2025-03-05T10:00:00.000Z";
    await repo.setCurrentValues([
      { id: live.id, current_value: 80.46 },
      { id: gone.id, current_value: 12 },
    ]);
    expect(db.rows("SELECT title, current_value, updated_at FROM goals ORDER BY title")).toEqual([
      { title: "Бег", current_value: null, updated_at: "2025-03-01T10:00:00.000Z" },
      { title: "Вес", current_value: 80.46, updated_at: now },
    ]);
  });
});
