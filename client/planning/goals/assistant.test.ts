import { describe, expect, it } from "vitest";
import {
  canDecompose,
  readSmartCoach,
  readSubgoals,
  rewritePatch,
  smartCoachRequest,
  subgoalsToCreate,
} from "./assistant";
import type { SmartReport } from "./smart";
import { makeGoal } from "./testGoals";

const report: SmartReport = {
  S: { state: "pass", hint: null },
  M: { state: "fail", hint: "measurable" },
  A: { state: "unknown", hint: "achievable" },
  R: { state: "pass", hint: null },
  T: { state: "fail", hint: "time_missing" },
};

describe("SMART coach", () => {
  it("sends the goal, its parent and one rule per flagged letter", () => {
    const goal = makeGoal({ id: "g", title: "Бегать", level: "quarter", description: null });
    const request = smartCoachRequest(
      goal,
      makeGoal({ id: "p", title: "Здоровье", level: "year" }),
      report,
      "2026-12-01",
      (hint) => `hint ${hint}`,
    );
    expect(request).toEqual({
      today: "2026-12-01",
      goal: {
        title: "Бегать",
        description: null,
        level: "quarter",
        metric_unit: null,
        target_value: null,
        due_date: null,
      },
      parent: { title: "Здоровье", level: "year" },
      rules: ["M: hint measurable", "A: hint achievable", "T: hint time_missing"],
    });
  });

  it("reads what it can use and drops the rest", () => {
    const answer = readSmartCoach({
      summary: "Уточни цель",
      criteria: [
        { letter: "S", ok: true, note: "ок" },
        { letter: "Z", ok: true },
        { letter: "M", ok: "yes", note: 5 },
      ],
      rewrites: [
        { title: "Пробежать 100 км", target_value: 100, metric_unit: "км", due_date: "2026-13-01" },
        { title: "   ", target_value: 1 },
        "junk",
      ],
    });
    expect(answer.criteria).toEqual([
      { letter: "S", ok: true, note: "ок" },
      { letter: "M", ok: false, note: "" },
    ]);
    expect(answer.rewrites).toHaveLength(1);
    expect(rewritePatch(answer.rewrites[0]!)).toEqual({
      title: "Пробежать 100 км",
      metric_unit: "км",
      target_value: 100,
    });
    expect(readSmartCoach({}).summary).toBe("");
  });
});

describe("sub-goal proposal", () => {
  it("is offered for active goals above month level", () => {
    expect(canDecompose({ status: "active", level: "quarter" })).toBe(true);
    expect(canDecompose({ status: "active", level: "month" })).toBe(false);
    expect(canDecompose({ status: "paused", level: "year" })).toBe(false);
  });

  it("caps due dates at the goal's and creates only ticked items with a title", () => {
    const proposals = readSubgoals(
      {
        subgoals: [
          { title: "Январь", due_date: "2027-02-15", target_value: 30, metric_unit: "км" },
          { title: "Февраль", due_date: "2027-01-31" },
          { title: "Март", due_date: "нет" },
          { title: "" },
        ],
      },
      "2027-01-31",
    );
    expect(proposals.map((p) => [p.title, p.due_date])).toEqual([
      ["Январь", "2027-01-31"],
      ["Февраль", "2027-01-31"],
      ["Март", null],
    ]);
    const choices = [
      { ...proposals[0]!, chosen: true, title: "  Январь: 30 км " },
      { ...proposals[1]!, chosen: false },
      { ...proposals[2]!, chosen: true, title: "  " },
    ];
    expect(subgoalsToCreate(choices, { id: "g", area: "health" }, "month")).toEqual([
      {
        title: "Январь: 30 км",
        level: "month",
        area: "health",
        parent_id: "g",
        description: null,
        due_date: "2027-01-31",
        metric_unit: "км",
        target_value: 30,
      },
    ]);
  });
});
