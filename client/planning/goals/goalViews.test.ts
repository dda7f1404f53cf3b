import { describe, expect, it } from "vitest";
import { boardWithGoal } from "./goalBoard";
import { describeGoals } from "./goalViews";
import { smartRules } from "./smartRules";
import { makeGoal } from "./testGoals";

describe("views of a changed board", () => {
  it("reuses the views of unchanged goals and describes the rest anew", () => {
    const parent = makeGoal({ id: "p", level: "year" });
    const child = makeGoal({ id: "c", parent_id: "p" });
    const board = {
      goals: [parent, child],
      progress: new Map([
        ["p", 10],
        ["c", 10],
      ]),
      today: "2025-03-10",
      timeZone: "Europe/Moscow",
    };
    const views = describeGoals(board, smartRules);
    const added = boardWithGoal(board, makeGoal({ id: "n" }));
    const next = describeGoals(added, smartRules, { board, views });
    expect(next.get("p")).toBe(views.get("p"));
    expect(next.get("c")).toBe(views.get("c"));
    expect(next.get("n")?.progress).toBe(0);

    // A new parent row, another figure or another day is described again.
    const edited = { ...added, goals: [{ ...parent }, child, ...added.goals.slice(2)] };
    const after = describeGoals(edited, smartRules, { board: added, views: next });
    expect(after.get("p")).not.toBe(next.get("p"));
    expect(after.get("c")).not.toBe(next.get("c"));
    const tomorrow = describeGoals({ ...added, today: "2025-03-11" }, smartRules, {
      board: added,
      views: next,
    });
    expect(tomorrow.get("n")).not.toBe(next.get("n"));
  });
});
