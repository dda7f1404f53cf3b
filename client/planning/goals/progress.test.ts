import { describe, expect, it } from "vitest";
import type { Goal } from "./model";
import {
  classicProgress,
  computeProgressMap,
  NO_FACTS,
  typeProgress,
  type GoalFacts,
} from "./progress";
import { makeGoal } from "./testGoals";

const facts = (fields: Partial<GoalFacts> & { values?: readonly number[] } = {}): GoalFacts => {
  const { values = [], ...rest } = fields;
  return {
    ...NO_FACTS,
    valueSum: values.reduce((sum, v) => sum + v, 0),
    valueCount: values.length,
    ...rest,
  };
};

describe("type progress", () => {
  it.each([
    [
      "target: share of the sum",
      { goal_type: "target", target_value: 200 },
      { values: [30, 20] },
      25,
    ],
    ["target: clamped at 100", { goal_type: "target", target_value: 10 }, { values: [30] }, 100],
    ["target: zero target", { goal_type: "target", target_value: 0 }, { values: [5] }, 0],
    ["target: no target", { goal_type: "target", target_value: null }, { values: [5] }, 0],
    ["average: no values", { goal_type: "average", target_value: 10 }, {}, 0],
    ["average: upwards", { goal_type: "average", target_value: 10 }, { values: [4, 6] }, 50],
    [
      "average: going down",
      { goal_type: "average", start_value: 8, target_value: 6 },
      { values: [7, 7] },
      50,
    ],
    [
      "average: going down, worse than start",
      { goal_type: "average", start_value: 8, target_value: 6 },
      { values: [9] },
      0,
    ],
    ["milestones: none", { goal_type: "milestones" }, {}, 0],
    [
      "milestones: share done",
      { goal_type: "milestones" },
      { milestonesDone: 3, milestonesTotal: 4 },
      75,
    ],
    ["habit: checks over target", { goal_type: "habit", target_value: 20 }, { habitChecks: 5 }, 25],
    ["habit: negative target", { goal_type: "habit", target_value: -1 }, { habitChecks: 5 }, 0],
    ["boolean: done", { goal_type: "boolean", status: "done" }, {}, 100],
    ["boolean: reopened", { goal_type: "boolean", status: "active" }, {}, 0],
    ["classic has none", { goal_type: "classic" }, {}, null],
  ] as const)("%s", (_name, fields, given, expected) => {
    expect(typeProgress(makeGoal({ id: "g", ...fields }), facts(given))).toBe(expected);
  });
});

describe("classic progress", () => {
  const linked = (start: number | null, target: number | null, current: number | null) =>
    classicProgress(
      makeGoal({
        id: "g",
        progress_mode: "linked",
        start_value: start,
        target_value: target,
        current_value: current,
      }),
      [],
    );

  it.each([
    ["weight half way down", 90, 80, 85, 50],
    ["weight above the start", 90, 80, 92, 0],
    ["start equal to target", 80, 80, 79, 0],
    ["no start counts from zero", null, 200, 50, 25],
    ["no current value", 90, 80, null, 0],
  ])("linked: %s", (_name, start, target, current, expected) => {
    expect(linked(start, target, current)).toBe(expected);
  });

  it.each([
    [null, 0],
    [42.5, 42.5],
    [130, 100],
  ])("manual %s gives %s", (manual, expected) => {
    expect(
      classicProgress(makeGoal({ id: "g", progress_mode: "manual", progress_manual: manual }), []),
    ).toBe(expected);
  });

  it.each([
    [
      "done and paused",
      [
        ["done", 0],
        ["paused", 10],
      ],
      100,
    ],
    [
      "done and active at 40",
      [
        ["done", 0],
        ["active", 40],
      ],
      70,
    ],
    ["only dropped", [["dropped", 80]], 0],
    ["none", [], 0],
  ] as const)("auto: %s", (_name, children, expected) => {
    const list = children.map(([status, progress]) => ({ status, progress }));
    expect(classicProgress(makeGoal({ id: "g" }), list)).toBe(expected);
  });
});

describe("progress map", () => {
  it("lets typed children feed an auto parent", () => {
    const goals: Goal[] = [
      makeGoal({ id: "year", level: "year" }),
      makeGoal({ id: "steps", parent_id: "year", goal_type: "milestones" }),
      makeGoal({ id: "runs", parent_id: "year", goal_type: "habit", target_value: 4 }),
      makeGoal({
        id: "paused",
        parent_id: "year",
        status: "paused",
        progress_mode: "manual",
        progress_manual: 90,
      }),
    ];
    const map = computeProgressMap(
      goals,
      new Map([
        ["steps", facts({ milestonesDone: 1, milestonesTotal: 2 })],
        ["runs", facts({ habitChecks: 2 })],
      ]),
    );
    expect(Object.fromEntries(map)).toEqual({ year: 50, steps: 50, runs: 50, paused: 90 });
  });

  it("survives a parent loop in stored data", () => {
    const goals = [
      makeGoal({ id: "a", parent_id: "b", level: "year" }),
      makeGoal({ id: "b", parent_id: "a", level: "decade" }),
    ];
    expect(Object.fromEntries(computeProgressMap(goals))).toEqual({ a: 0, b: 0 });
  });

  it("averages nested auto goals bottom-up", () => {
    const goals = [
      makeGoal({ id: "d", level: "decade" }),
      makeGoal({ id: "y", level: "year", parent_id: "d" }),
      makeGoal({ id: "m1", parent_id: "y", progress_mode: "manual", progress_manual: 20 }),
      makeGoal({ id: "m2", parent_id: "y", status: "done" }),
      makeGoal({
        id: "y2",
        level: "year",
        parent_id: "d",
        progress_mode: "manual",
        progress_manual: 0,
      }),
    ];
    expect(computeProgressMap(goals).get("d")).toBe(30);
  });
});
