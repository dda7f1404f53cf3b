import { describe, expect, it, vi } from "vitest";
import {
  type BoardRepositories,
  type BoardWrites,
  boardWithGoal,
  loadGoalBoard,
} from "./goalBoard";
import { provisionalGoal } from "./createGoal";
import type { Goal, ProgressLogEntry } from "./model";
import { makeGoal } from "./testGoals";

const linked = (fields: Partial<Goal> & Pick<Goal, "id">) =>
  makeGoal({ progress_mode: "linked", linked_metric: "weight", ...fields });

function setup(lists: Goal[][], options: { weight?: number; plannedLog?: ProgressLogEntry[] }) {
  const order: string[] = [];
  const goals = {
    list: vi.fn(async () => lists.shift() ?? []),
    setCurrentValues: vi.fn(async () => void order.push("setCurrentValues")),
  };
  const progress = {
    progressMap: vi.fn(async (all: readonly Goal[]) => new Map(all.map((g) => [g.id, 40]))),
    plannedLog: vi.fn(async () => options.plannedLog ?? []),
    writeLog: vi.fn(async () => void order.push("writeLog")),
  };
  const repositories = {
    goals,
    progress,
    health: {
      latestWeightKg: async () => options.weight ?? null,
      activityDistanceM: async () => 0,
    },
    settings: { get: async () => "Europe/Moscow" },
  } as unknown as BoardRepositories;
  const writes = {
    run: vi.fn<BoardWrites["run"]>(async (write) => write()),
    onLogFailure: vi.fn(),
  };
  return { repositories, writes, goals, progress, order };
}

// 22:30 UTC is already the next day in Moscow.
const now = new Date("2025-02-28T22:30:00.000Z");

describe("goal board", () => {
  it("stores moved linked values as a goals change, then reads the list again", async () => {
    const stale = [linked({ id: "g", current_value: 81 })];
    const fresh = [linked({ id: "g", current_value: 80.46 })];
    const t = setup([stale, fresh], { weight: 80.456 });
    const board = await loadGoalBoard(t.repositories, t.writes, now);
    expect(t.goals.setCurrentValues).toHaveBeenCalledWith([{ id: "g", current_value: 80.46 }]);
    expect(t.writes.run).toHaveBeenCalledWith(expect.any(Function), []);
    expect(t.goals.list).toHaveBeenCalledTimes(2);
    expect(board.goals).toBe(fresh);
    expect(board.today).toBe("2025-03-01");
  });

  it("writes the planned log rows as a goals change that outdates the histories", async () => {
    const rows = [{ goal_id: "g", date: "2025-03-01", progress: 40 }];
    const t = setup([[makeGoal({ id: "g" })]], { plannedLog: rows });
    const board = await loadGoalBoard(t.repositories, t.writes, now);
    expect(t.progress.plannedLog).toHaveBeenCalledWith("2025-03-01", board.progress);
    await vi.waitFor(() => expect(t.progress.writeLog).toHaveBeenCalledWith(rows));
    expect(t.writes.run).toHaveBeenCalledExactlyOnceWith(expect.any(Function), [
      ["goals", "history"],
    ]);
  });

  it("reads once and writes nothing when nothing moved", async () => {
    const t = setup([[linked({ id: "g", current_value: 80 })]], { weight: 80 });
    await loadGoalBoard(t.repositories, t.writes, now);
    await vi.waitFor(() => expect(t.progress.plannedLog).toHaveBeenCalled());
    expect(t.goals.list).toHaveBeenCalledTimes(1);
    expect(t.writes.run).not.toHaveBeenCalled();
  });

  it("shows the board even when the log write fails", async () => {
    const rows = [{ goal_id: "g", date: "2025-03-01", progress: 40 }];
    const t = setup([[makeGoal({ id: "g" })]], { plannedLog: rows });
    t.progress.writeLog.mockRejectedValueOnce(new Error("disk full"));
    const board = await loadGoalBoard(t.repositories, t.writes, now);
    expect(board.progress.get("g")).toBe(40);
    await vi.waitFor(() => expect(t.writes.onLogFailure).toHaveBeenCalled());
  });
});

describe("a goal being created", () => {
  it("shows in list order at 0 % with the defaults and the id its write will use", () => {
    const first = makeGoal({ id: "a", sort: 0, created_at: "2025-01-01T00:00:00.000Z" });
    const later = makeGoal({ id: "c", sort: 5 });
    const board = {
      goals: [first, later],
      progress: new Map([
        ["a", 40],
        ["c", 10],
      ]),
      today: "2025-03-10",
      timeZone: "Europe/Moscow",
    };
    const created = provisionalGoal(
      { title: "Новая", level: "month", area: "health", sort: 1 },
      "b",
      "2025-03-10T10:00:00.000Z",
    );
    const shown = boardWithGoal(board, created);
    expect(shown.goals.map((goal) => goal.id)).toEqual(["a", "b", "c"]);
    expect(shown.progress.get("b")).toBe(0);
    expect(shown.goals[1]).toMatchObject({ status: "active", parent_id: null, deleted_at: null });
    expect(board.goals).toHaveLength(2);
  });
});
