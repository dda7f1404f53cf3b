import { describe, expect, it } from "vitest";
import { computeProgressMap } from "./progress";
import { acceptsValues, activeChildCount, shownProgress } from "./status";
import { makeGoal } from "./testGoals";

describe("completing a goal with sub-goals", () => {
  const parent = makeGoal({ id: "p", level: "year" });
  const goals = [
    parent,
    makeGoal({ id: "a", parent_id: "p", status: "active" }),
    makeGoal({ id: "b", parent_id: "p", status: "paused" }),
    makeGoal({ id: "c", parent_id: "p", status: "active" }),
    makeGoal({ id: "d", parent_id: "a", status: "active" }),
  ];

  it("counts only the direct children still active", () => {
    expect(activeChildCount(goals, "p")).toBe(2);
    expect(activeChildCount(goals, "d")).toBe(0);
  });

  it("shows a done child at the 100 % its parent counts it with", () => {
    const top = makeGoal({ id: "top", level: "decade" });
    const child = makeGoal({ id: "child", parent_id: "top", level: "year", status: "done" });
    const grandchild = makeGoal({
      id: "g",
      parent_id: "child",
      progress_mode: "manual",
      progress_manual: 4,
    });
    const map = computeProgressMap([top, child, grandchild]);
    expect(map.get("child")).toBe(4);
    expect(map.get("top")).toBe(100);
    expect(shownProgress(child, map.get("child") ?? 0)).toBe(map.get("top"));
    expect(shownProgress(grandchild, 4)).toBe(4);
  });

  it.each([
    ["active", true],
    ["paused", true],
    ["done", false],
    ["dropped", false],
  ] as const)("a %s goal accepts logged values: %s", (status, expected) => {
    expect(acceptsValues({ status })).toBe(expected);
  });
});
