import { describe, expect, it } from "vitest";
import { buildGoalTree } from "./hierarchy";
import { makeGoal } from "./testGoals";
import { focusAfterCollapse, treeMove, visibleRows } from "./treeNavigation";

// decade
// ├─ year
// │  └─ month
// └─ quarter
// other
const tree = buildGoalTree([
  makeGoal({ id: "decade", level: "decade" }),
  makeGoal({ id: "year", level: "year", parent_id: "decade" }),
  makeGoal({ id: "month", level: "month", parent_id: "year" }),
  makeGoal({ id: "quarter", level: "quarter", parent_id: "decade" }),
  makeGoal({ id: "other", level: "year" }),
]);

describe("the goal tree's keyboard", () => {
  it("lists the rows not hidden by a collapsed ancestor, with their levels", () => {
    expect(visibleRows(tree, new Set()).map((row) => `${row.id}:${row.level}`)).toEqual([
      "decade:1",
      "year:2",
      "month:3",
      "quarter:2",
      "other:1",
    ]);
    expect(visibleRows(tree, new Set(["year"])).map((row) => row.id)).toEqual([
      "decade",
      "year",
      "quarter",
      "other",
    ]);
  });

  it.each([
    [[], "year", "ArrowDown", { kind: "focus", id: "month" }],
    [["year"], "year", "ArrowDown", { kind: "focus", id: "quarter" }],
    [[], "decade", "ArrowUp", null],
    [[], "month", "ArrowUp", { kind: "focus", id: "year" }],
    [[], "quarter", "Home", { kind: "focus", id: "decade" }],
    [[], "decade", "End", { kind: "focus", id: "other" }],
    [["year"], "year", "ArrowRight", { kind: "expand", id: "year" }],
    [[], "year", "ArrowRight", { kind: "focus", id: "month" }],
    [[], "month", "ArrowRight", null],
    [[], "year", "ArrowLeft", { kind: "collapse", id: "year" }],
    [[], "month", "ArrowLeft", { kind: "focus", id: "year" }],
    [["decade"], "decade", "ArrowLeft", null],
    [[], "quarter", "Enter", { kind: "open", id: "quarter" }],
    [[], "quarter", "a", null],
  ] as const)("collapsed %j, on %s, %s gives %j", (collapsed, focused, key, expected) => {
    const closed = new Set<string>(collapsed);
    expect(treeMove(visibleRows(tree, closed), closed, focused, key)).toEqual(expected);
  });

  it("moves the focus onto a collapsed ancestor and leaves it elsewhere", () => {
    const rows = visibleRows(tree, new Set());
    expect(focusAfterCollapse(rows, "decade", "month")).toBe("decade");
    expect(focusAfterCollapse(rows, "year", "quarter")).toBe("quarter");
  });
});
