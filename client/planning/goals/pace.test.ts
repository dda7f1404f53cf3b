import { describe, expect, it } from "vitest";
import { computePace, paceLine } from "./pace";
import { makeGoal } from "./testGoals";

// 100 days from 2025-01-01 to 2025-04-11; on 2025-01-51 ≙ 2025-02-20 half the time has passed.
const goal = makeGoal({ id: "g", created_at: "2025-01-01T12:00:00.000Z", due_date: "2025-04-11" });
const MIDWAY = "2025-02-20";

describe("pace", () => {
  it.each([
    ["exactly 5 ahead is on track", 55, "on_track", 5],
    ["exactly 5 behind is on track", 45, "on_track", -5],
    ["6 ahead", 56, "ahead", 6],
    ["6 behind", 44, "behind", -6],
    ["half-points round towards +∞", 44.5, "on_track", -5],
    ["half-points round towards +∞ (negative side)", 43.5, "behind", -6],
  ])("%s", (_name, progress, verdict, diff) => {
    expect(computePace(goal, progress, MIDWAY)).toEqual({ verdict, diff, expected: 50 });
  });

  it.each([
    ["paused goal", { status: "paused" }],
    ["no due date", { due_date: null }],
    ["due on the creation day", { due_date: "2025-01-01" }],
    ["due before creation", { due_date: "2024-12-31" }],
  ] as const)("no verdict: %s", (_name, fields) => {
    expect(computePace({ ...goal, ...fields }, 50, MIDWAY)).toBeNull();
  });

  it("starts on the UTC day of creation, so 01:30 at UTC+3 counts from the day before", () => {
    const early = makeGoal({
      id: "e",
      created_at: "2025-01-09T22:30:00.000Z",
      due_date: "2025-01-19",
    });
    expect(computePace(early, 0, "2025-01-14")?.expected).toBe(50);
  });

  it("clamps the expected share outside the period", () => {
    expect(computePace(goal, 100, "2025-06-01")).toEqual({
      verdict: "on_track",
      diff: 0,
      expected: 100,
    });
    expect(computePace(goal, 0, "2024-12-01")).toEqual({
      verdict: "on_track",
      diff: 0,
      expected: 0,
    });
  });

  it("renders compact and full lines", () => {
    const behind = computePace(goal, 30, MIDWAY);
    if (!behind) throw new Error("expected a verdict");
    expect(paceLine(behind, false)).toMatchObject({
      key: "goals.pace.behind",
      params: { pct: 20 },
      tone: "danger",
      trend: "down",
      expectedSuffix: null,
      hint: { key: "goals.pace.hint", params: { expected: 50 } },
    });
    expect(paceLine(behind, true).expectedSuffix).toEqual({
      key: "goals.pace.expected",
      params: { pct: 50 },
    });
  });
});
