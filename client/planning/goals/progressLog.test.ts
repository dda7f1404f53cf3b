import { describe, expect, it } from "vitest";
import { planProgressLog } from "./progressLog";
import { roundHalfUp } from "@data/numbers";

describe("daily progress log", () => {
  const today = "2025-03-01";

  it("writes only goals that moved or were never logged, rounded to one decimal", () => {
    const progress = new Map([
      ["same", 33.333],
      ["moved", 50],
      ["new", 0],
    ]);
    const latest = new Map([
      ["same", 33.3],
      ["moved", 40],
    ]);
    expect(planProgressLog(progress, latest, today)).toEqual([
      { goal_id: "moved", date: today, progress: 50 },
      { goal_id: "new", date: today, progress: 0 },
    ]);
  });

  it("writes nothing the second time on an unchanged day", () => {
    const progress = new Map([["g", 12.25]]);
    const first = planProgressLog(progress, new Map(), today);
    const logged = new Map(first.map((row) => [row.goal_id, row.progress]));
    expect(first).toEqual([{ goal_id: "g", date: today, progress: 12.3 }]);
    expect(planProgressLog(progress, logged, today)).toEqual([]);
  });
});

describe("rounding", () => {
  it.each([
    [-5.5, 0, -5],
    [2.5, 0, 3],
    [1.005, 2, 1.01],
    [-0.05, 1, 0],
    [12.25, 1, 12.3],
    [1e-7, 2, 0],
  ])("%s to %s decimals is %s", (value, digits, expected) => {
    expect(roundHalfUp(value, digits)).toBe(expected);
  });
});
