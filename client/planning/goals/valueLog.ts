import { parseNumberInput } from "./goalForm";
import type { Goal, GoalValue } from "./model";
import { roundHalfUp } from "./rounding";

export interface ValueSummary {
  key: "goals.values.sum" | "goals.values.avg";
  /** Numbers stay numbers so the screen can format them; null renders as a dash. */
  amount: number | null;
  target: number | null;
  unit: string;
}

/** The line above the values of a target or average goal. */
export function valueSummary(
  goal: Pick<Goal, "goal_type" | "target_value" | "metric_unit">,
  values: readonly Pick<GoalValue, "value">[],
): ValueSummary | null {
  const base = { target: goal.target_value, unit: goal.metric_unit ?? "" };
  const sum = values.reduce((total, row) => total + row.value, 0);
  if (goal.goal_type === "target") return { key: "goals.values.sum", amount: sum, ...base };
  if (goal.goal_type === "average") {
    return {
      key: "goals.values.avg",
      amount: values.length === 0 ? null : roundHalfUp(sum / values.length, 1),
      ...base,
    };
  }
  return null;
}

export interface NewValue {
  date: string;
  value: number;
  note: string | null;
}

/** A value row from the log form, or null when the value is blank or not a finite number. */
export function readValueEntry(date: string, valueText: string, noteText: string): NewValue | null {
  const value = parseNumberInput(valueText);
  if (value === null || date === "") return null;
  const note = noteText.trim();
  return { date, value, note: note === "" ? null : note };
}
