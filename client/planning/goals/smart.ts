import { addYears, daysBetween } from "@data/days";
import type { Goal } from "./model";

export const SMART_LETTERS = ["S", "M", "A", "R", "T"] as const;
export type SmartLetter = (typeof SMART_LETTERS)[number];
export type SmartState = "pass" | "fail" | "unknown";
export type SmartHint =
  | "specific"
  | "measurable"
  | "achievable"
  | "relevant"
  | "time_missing"
  | "time_past"
  | "time_window_month"
  | "time_window_quarter"
  | "time_window_year"
  | "time_window_decade"
  | "time_after_parent";

export interface SmartCriterion {
  state: SmartState;
  hint: SmartHint | null;
}
export type SmartReport = Record<SmartLetter, SmartCriterion>;

/** Tuning of the check; the values come from the settings defaults table. */
export interface SmartRules {
  minTitleLength: number;
  vagueWords: readonly string[];
  windowMonthDays: number;
  windowQuarterDays: number;
  windowYearDays: number;
  decadeMinYears: number;
  decadeMaxYears: number;
}

export type SmartGoal = Pick<
  Goal,
  | "title"
  | "metric_unit"
  | "target_value"
  | "achievable_confirmed"
  | "parent_id"
  | "level"
  | "due_date"
>;

const pass: SmartCriterion = { state: "pass", hint: null };
const fail = (hint: SmartHint): SmartCriterion => ({ state: "fail", hint });

/** Lower-cased words with "ё" folded to "е"; anything but letters, digits and hyphens separates words. */
export function titleWords(text: string): string[] {
  return text
    .toLowerCase()
    .replaceAll("ё", "е")
    .split(/[^\p{L}\p{N}-]+/u)
    .filter((word) => word.length > 0);
}

function checkSpecific(title: string, rules: SmartRules): SmartCriterion {
  const trimmed = title.trim();
  if ([...trimmed].length < rules.minTitleLength) return fail("specific");
  const vague = new Set(rules.vagueWords.flatMap(titleWords));
  const words = titleWords(trimmed);
  if (words.length > 0 && words.every((word) => vague.has(word))) return fail("specific");
  return pass;
}

function checkMeasurable(goal: SmartGoal): SmartCriterion {
  const hasUnit = (goal.metric_unit ?? "").trim() !== "";
  const hasTarget = typeof goal.target_value === "number" && Number.isFinite(goal.target_value);
  return hasUnit && hasTarget ? pass : fail("measurable");
}

function checkTimeBound(
  goal: SmartGoal,
  createdDay: string,
  parentDue: string | null,
  rules: SmartRules,
): SmartCriterion {
  const due = goal.due_date;
  if (!due) return fail("time_missing");
  const days = daysBetween(createdDay, due);
  if (Number.isNaN(days)) return fail("time_missing");
  if (days < 0) return fail("time_past");
  const inWindow = (() => {
    switch (goal.level) {
      case "month":
        return days <= rules.windowMonthDays;
      case "quarter":
        return days <= rules.windowQuarterDays;
      case "year":
        return days <= rules.windowYearDays;
      case "decade":
        return (
          due >= addYears(createdDay, rules.decadeMinYears) &&
          due <= addYears(createdDay, rules.decadeMaxYears)
        );
    }
  })();
  if (!inWindow) return fail(`time_window_${goal.level}`);
  if (parentDue && due > parentDue) return fail("time_after_parent");
  return pass;
}

/**
 * Quality check of one goal. `createdDay` is the local calendar day of the goal's creation;
 * `parent` is the goal's parent, when it has one that still exists.
 */
export function checkSmart(
  goal: SmartGoal,
  createdDay: string,
  parent: Pick<Goal, "due_date"> | null,
  rules: SmartRules,
): SmartReport {
  return {
    S: checkSpecific(goal.title, rules),
    M: checkMeasurable(goal),
    A: goal.achievable_confirmed ? pass : { state: "unknown", hint: "achievable" },
    R:
      goal.parent_id !== null || goal.level === "decade" || goal.level === "year"
        ? pass
        : fail("relevant"),
    T: checkTimeBound(goal, createdDay, parent?.due_date ?? null, rules),
  };
}
