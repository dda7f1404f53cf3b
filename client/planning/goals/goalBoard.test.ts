import { describe, expect, it, vi } from "vitest";
import { loadGoalBoard } from "./goalBoard";
import type { GoalsRepository } from "./goalsRepository";
import type { Goal } from "./model";
import { makeGoal } from "./testGoals";

function fakeRepository(lists: Goal[][], linkedChanged: boolean) {
  const list = vi.fn(async () => lists.shift() ?? []);
  const logAllProgress = vi.fn(async () => [{ goal_id: "g", date: "2025-03-01", progress: 40 }]);
  const repository = {
    list,
    refreshLinkedValues: vi.fn(async () => linkedChanged),
    progressMap: vi.fn(async (goals: readonly Goal[]) => new Map(goals.map((g) => [g.id, 40]))),
    logAllProgress,
  } as unknown as GoalsRepository;
  return { repository, list, logAllProgress };
}

const settings = { get: async () => "Europe/Moscow" };
// 22:30 UTC is already the next day in Moscow.
const now = new Date("2025-02-28T22:30:00.000Z");

describe("goal board", () => {
  it("reads the list again after linked values changed and logs under the local day", async () => {
    const stale = [makeGoal({ id: "g", current_value: 1 })];
    const fresh = [makeGoal({ id: "g", current_value: 2 })];
    const { repository, list, logAllProgress } = fakeRepository([stale, fresh], true);
    const onLogged = vi.fn();
    const board = await loadGoalBoard(repository, settings, now, { onLogged });
    expect(list).toHaveBeenCalledTimes(2);
    expect(board.goals).toBe(fresh);
    expect(board.today).toBe("2025-03-01");
    expect(logAllProgress).toHaveBeenCalledWith("2025-03-01", board.progress);
    await vi.waitFor(() => expect(onLogged).toHaveBeenCalled());
  });

  it("reads once when nothing linked moved and survives a failing log write", async () => {
    const { repository, list, logAllProgress } = fakeRepository([[makeGoal({ id: "g" })]], false);
    logAllProgress.mockRejectedValueOnce(new Error("disk full"));
    const onLogFailure = vi.fn();
    const board = await loadGoalBoard(repository, settings, now, { onLogFailure });
    expect(list).toHaveBeenCalledTimes(1);
    expect(board.progress.get("g")).toBe(40);
    await vi.waitFor(() => expect(onLogFailure).toHaveBeenCalled());
  });
});
