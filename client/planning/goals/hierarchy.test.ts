import { describe, expect, it } from "vitest";
import {
  buildGoalTree,
  checkMove,
  childCandidates,
  parentCandidates,
  planDelete,
  type GoalTreeNode,
} from "./hierarchy";
import type { Goal } from "./model";
import { makeGoal } from "./testGoals";

// decade D ─ year Y ─ quarter Q ─ month M ; a second decade D2 and a loose month M2
const goals = [
  makeGoal({ id: "D", level: "decade" }),
  makeGoal({ id: "Y", level: "year", parent_id: "D" }),
  makeGoal({ id: "Q", level: "quarter", parent_id: "Y" }),
  makeGoal({ id: "M", level: "month", parent_id: "Q" }),
  makeGoal({ id: "D2", level: "decade" }),
  makeGoal({ id: "M2", level: "month" }),
];

describe("move check", () => {
  it.each([
    ["unknown goal", "X", "D", { ok: false, reason: "not_found" }],
    ["to the top", "M", null, { ok: true }],
    ["unknown parent", "M", "X", { ok: false, reason: "not_found" }],
    ["year under a month", "Y", "M", { ok: false, reason: "level" }],
    ["decade under its own grandchild", "D", "Q", { ok: false, reason: "level" }],
    ["same level", "D", "D2", { ok: false, reason: "level" }],
    ["skipping levels", "M2", "Y", { ok: true }],
    ["to another branch", "Y", "D2", { ok: true }],
  ] as const)("%s", (_name, goalId, parentId, expected) => {
    expect(checkMove(goals, goalId, parentId)).toEqual(expected);
  });

  it("finds a cycle that the level rule cannot see in inconsistent stored data", () => {
    // Levels normally rule cycles out; a synced row with a wrong level must still be caught.
    const broken = [
      makeGoal({ id: "A", level: "year", parent_id: "B" }),
      makeGoal({ id: "B", level: "decade", parent_id: "A" }),
    ];
    expect(checkMove(broken, "A", "B")).toEqual({ ok: false, reason: "cycle" });
  });

  it("ends on a stored loop above the parent", () => {
    const looped = [
      makeGoal({ id: "P", level: "year", parent_id: "L1" }),
      makeGoal({ id: "L1", level: "decade", parent_id: "L2" }),
      makeGoal({ id: "L2", level: "decade", parent_id: "L1" }),
      makeGoal({ id: "G", level: "month" }),
    ];
    expect(checkMove(looped, "G", "P")).toEqual({ ok: true });
  });
});

describe("link candidates", () => {
  it("offers as parents only higher goals outside the goal's own branch", () => {
    expect(parentCandidates(goals, goals[2] as Goal).map((g) => g.id)).toEqual(["D", "Y", "D2"]);
  });

  it("offers as children lower goals that are not children yet", () => {
    expect(childCandidates(goals, goals[1] as Goal).map((g) => g.id)).toEqual(["M", "M2"]);
  });
});

describe("deletion", () => {
  it("frees only the direct children", () => {
    expect(planDelete(goals, "Y")).toEqual({ orphanIds: ["Q"], deleteId: "Y" });
    expect(planDelete(goals, "M2")).toEqual({ orphanIds: [], deleteId: "M2" });
  });
});

describe("tree", () => {
  const shape = (nodes: GoalTreeNode<Goal>[]): unknown =>
    nodes.map((n) => (n.children.length ? { [n.goal.id]: shape(n.children) } : n.goal.id));

  it("nests in input order and lifts goals whose parent is filtered out", () => {
    const shown = goals.filter((g) => g.id !== "Y");
    expect(shape(buildGoalTree(shown))).toEqual(["D", { Q: ["M"] }, "D2", "M2"]);
    expect(shape(buildGoalTree(goals))).toEqual([{ D: [{ Y: [{ Q: ["M"] }] }] }, "D2", "M2"]);
  });

  it("keeps goals caught in a stored parent loop", () => {
    const looped = [
      makeGoal({ id: "A", level: "year", parent_id: "B" }),
      makeGoal({ id: "B", level: "decade", parent_id: "A" }),
    ];
    expect(shape(buildGoalTree(looped))).toEqual([{ A: ["B"] }]);
  });
});
