import { describe, expect, it } from "vitest";
import {
  formValuesToPatch,
  goalToFormInput,
  validateGoalForm,
  type GoalFormInput,
} from "./goalForm";
import { makeGoal } from "./testGoals";

const base: GoalFormInput = goalToFormInput(makeGoal({ id: "g" }));
const validate = (fields: Partial<GoalFormInput>) => validateGoalForm({ ...base, ...fields });

describe("goal form validation", () => {
  it.each([
    ["empty title", { title: "   " }, { title: "required" }],
    ["201 characters", { title: "я".repeat(201) }, { title: "too_long" }],
    ["bad date shape", { due_date: "10.02.2025" }, { due_date: "bad_date" }],
    ["impossible day", { due_date: "2025-02-29" }, { due_date: "bad_date" }],
    ["percentage above 100", { progress_manual: "100.5" }, { progress_manual: "pct_range" }],
    ["percentage below 0", { progress_manual: "-1" }, { progress_manual: "pct_range" }],
    ["percentage not a number", { progress_manual: "abc" }, { progress_manual: "number" }],
    ["a word as the target", { target_value: "eighty" }, { target_value: "number" }],
    ["a word as the start", { start_value: "ninety kg" }, { start_value: "number" }],
    [
      "linked classic goal without a source",
      { goal_type: "classic", progress_mode: "linked", linked_metric: "" },
      { linked_metric: "linked_required" },
    ],
  ])("%s", (_name, fields, errors) => {
    expect(validate(fields)).toEqual({ ok: false, errors });
  });

  it("accepts the edges and normalises blanks and numbers", () => {
    const result = validate({
      title: `  ${"я".repeat(200)}  `,
      description: "  ",
      metric_unit: " kg ",
      start_value: "90,5",
      target_value: "1 500",
      current_value: "",
      due_date: "2024-02-29",
      progress_manual: "100",
      goal_type: "target",
      progress_mode: "linked",
      linked_metric: "",
    });
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(result.values).toMatchObject({
      title: "я".repeat(200),
      description: null,
      metric_unit: "kg",
      start_value: 90.5,
      target_value: 1500,
      current_value: null,
      due_date: "2024-02-29",
      progress_manual: 100,
      linked_metric: null,
      parent_id: null,
    });
  });

  it("falls back to the classic type for an unknown one", () => {
    const result = validate({ goal_type: "" });
    expect(result.ok && result.values.goal_type).toBe("classic");
  });

  it("refuses a stored percentage that breaks the range until it is corrected", () => {
    const stored = goalToFormInput(
      makeGoal({ id: "g", progress_mode: "manual", progress_manual: 140 }),
    );
    expect(validateGoalForm(stored)).toEqual({
      ok: false,
      errors: { progress_manual: "pct_range" },
    });
  });
});

describe("numbers in the interface language", () => {
  it("refuses an English thousands comma and reads a stored value back unchanged", () => {
    expect(validateGoalForm({ ...base, target_value: "1,500" }, "en")).toEqual({
      ok: false,
      errors: { target_value: "number" },
    });
    const goal = makeGoal({ id: "g", start_value: 1.234, target_value: 80.5 });
    for (const language of ["ru", "en", "pl", "de"]) {
      const result = validateGoalForm(goalToFormInput(goal, language), language);
      expect(result.ok && result.values, language).toMatchObject({
        start_value: 1.234,
        target_value: 80.5,
      });
    }
  });
});

describe("edit form save", () => {
  it("writes neither the parent nor the current value", () => {
    const result = validateGoalForm(
      goalToFormInput(makeGoal({ id: "g", parent_id: "p", current_value: 3 })),
    );
    if (!result.ok) throw new Error("expected valid form");
    const patch = formValuesToPatch(result.values);
    expect(patch).not.toHaveProperty("parent_id");
    expect(patch).not.toHaveProperty("current_value");
    expect(patch).toHaveProperty("title");
  });
});
