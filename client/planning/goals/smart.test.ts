import { describe, expect, it } from "vitest";
import type { Goal } from "./model";
import { checkSmart, type SmartRules } from "./smart";
import { makeGoal } from "./testGoals";

const rules: SmartRules = {
  minTitleLength: 15,
  vagueWords: ["больше", "лучше", "стать", "начать", "попробовать", "улучшить", "как-нибудь"],
  windowMonthDays: 31,
  windowQuarterDays: 92,
  windowYearDays: 366,
  decadeMinYears: 1,
  decadeMaxYears: 10,
};

const smart = (fields: Partial<Goal>, createdDay = "2025-01-10", parent: Goal | null = null) =>
  checkSmart(makeGoal({ id: "g", ...fields }), createdDay, parent, rules);

describe("specific", () => {
  it.each([
    ["exactly 15 characters", "ровно 15 знаков", "pass"],
    ["14 characters", "ровно14 знаков", "fail"],
    ["padding does not count", "   short title   ", "fail"],
    ["only vague words, 20+ characters", "Стать лучше, больше!", "fail"],
    ["vague words matched after ё folding and hyphen", "как-нибудь улучшить, стать", "fail"],
    ["vague words with a concrete one", "Стать лучше в английском", "pass"],
    ["no words at all, long enough", "!!!!!!!!!!!!!!!!", "pass"],
  ])("%s", (_name, title, state) => {
    expect(smart({ title }).S.state).toBe(state);
  });
});

describe("measurable, achievable, relevant", () => {
  it.each([
    [{ metric_unit: "kg", target_value: 80 }, "pass"],
    [{ metric_unit: "  ", target_value: 80 }, "fail"],
    [{ metric_unit: "kg", target_value: null }, "fail"],
  ])("M of %o is %s", (fields, state) => {
    expect(smart(fields).M.state).toBe(state);
  });

  it("A is unknown until confirmed", () => {
    expect(smart({}).A).toEqual({ state: "unknown", hint: "achievable" });
    expect(smart({ achievable_confirmed: true }).A.state).toBe("pass");
  });

  it.each([
    [{ level: "month", parent_id: null }, "fail"],
    [{ level: "quarter", parent_id: "p" }, "pass"],
    [{ level: "year", parent_id: null }, "pass"],
    [{ level: "decade", parent_id: null }, "pass"],
  ] as const)("R of %o is %s", (fields, state) => {
    expect(smart(fields).R.state).toBe(state);
  });
});

describe("time-bound", () => {
  it.each([
    ["no due date", { level: "month", due_date: null }, "2025-01-10", "time_missing"],
    ["due before creation", { level: "month", due_date: "2025-01-09" }, "2025-01-10", "time_past"],
    ["month, 31 days", { level: "month", due_date: "2025-02-10" }, "2025-01-10", null],
    [
      "month, 32 days",
      { level: "month", due_date: "2025-02-11" },
      "2025-01-10",
      "time_window_month",
    ],
    ["quarter, 92 days", { level: "quarter", due_date: "2025-04-12" }, "2025-01-10", null],
    [
      "quarter, 93 days",
      { level: "quarter", due_date: "2025-04-13" },
      "2025-01-10",
      "time_window_quarter",
    ],
    ["year, 366 days (leap year)", { level: "year", due_date: "2025-01-10" }, "2024-01-10", null],
    ["year, 367 days", { level: "year", due_date: "2025-01-11" }, "2024-01-10", "time_window_year"],
    [
      "decade, under a year",
      { level: "decade", due_date: "2026-01-09" },
      "2025-01-10",
      "time_window_decade",
    ],
    ["decade, exactly a year", { level: "decade", due_date: "2026-01-10" }, "2025-01-10", null],
    [
      "decade, from 29 Feb to 28 Feb",
      { level: "decade", due_date: "2025-02-28" },
      "2024-02-29",
      null,
    ],
    ["decade, exactly ten years", { level: "decade", due_date: "2035-01-10" }, "2025-01-10", null],
    [
      "decade, beyond ten years",
      { level: "decade", due_date: "2035-01-11" },
      "2025-01-10",
      "time_window_decade",
    ],
  ] as const)("%s", (_name, fields, createdDay, hint) => {
    const { T } = smart(fields, createdDay);
    expect(T).toEqual(hint ? { state: "fail", hint } : { state: "pass", hint: null });
  });

  it("reports a due date after the parent's only inside the window", () => {
    const parent = makeGoal({ id: "p", level: "quarter", due_date: "2025-01-31" });
    const child = { level: "month", parent_id: "p" } as const;
    expect(smart({ ...child, due_date: "2025-02-01" }, "2025-01-10", parent).T.hint).toBe(
      "time_after_parent",
    );
    expect(smart({ ...child, due_date: "2025-01-31" }, "2025-01-10", parent).T.state).toBe("pass");
    expect(smart({ ...child, due_date: "2025-03-01" }, "2025-01-10", parent).T.hint).toBe(
      "time_window_month",
    );
  });
});
