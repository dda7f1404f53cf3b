import { parseDecimal, roundHalfUp, type DecimalFailure } from "@data/numbers";
import type { Goal, GoalValue } from "./model";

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

export type ValueEntryResult =
  | { ok: true; entry: NewValue }
  | { ok: false; problem: "no_date" }
  | { ok: false; problem: "value"; failure: DecimalFailure };

/** A value row from the log form; the value is read in `language` and must be a number. */
export function readValueEntry(
  date: string,
  valueText: string,
  noteText: string,
  language = "ru",
): ValueEntryResult {
  const value = parseDecimal(valueText, language);
  if (!value.ok) return { ok: false, problem: "value", failure: value };
  if (date === "") return { ok: false, problem: "no_date" };
  const note = noteText.trim();
  return { ok: true, entry: { date, value: value.value, note: note === "" ? null : note } };
}
