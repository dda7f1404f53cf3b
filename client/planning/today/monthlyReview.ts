import { addMonths, lastDayOfMonth, localDayOf, monthOf } from "@data/days";
import type { Goal } from "@planning/goals/model";

/**
 * When the monthly goal review opens, and what its choices do.
 * Invariant: the review opens at most once per stored `goals.last_review_month`; every way out of
 * it stores the current month, so the next chance is the next month.
 */

export type ReviewStart = { kind: "store"; month: string } | { kind: "open" } | { kind: "wait" };

/**
 * `today` is the device's local date. An empty stored month (first use) is set to the current one
 * without opening anything; a stored month that cannot be read counts as first use too.
 */
export function reviewStart(stored: unknown, today: string, reviewDay: unknown): ReviewStart {
  const current = monthOf(today);
  if (typeof stored !== "string" || !/^\d{4}-\d{2}$/.test(stored)) {
    return { kind: "store", month: current };
  }
  const day = typeof reviewDay === "number" && Number.isFinite(reviewDay) ? reviewDay : 1;
  if (current > stored && Number(today.slice(8, 10)) >= day) return { kind: "open" };
  return { kind: "wait" };
}

/** The month a month goal belongs to: that of its due date, or of its creation day. */
export function goalMonth(goal: Pick<Goal, "due_date" | "created_at">, timeZone: string): string {
  if (goal.due_date) return goal.due_date.slice(0, 7);
  return monthOf(localDayOf(goal.created_at, timeZone));
}

/** Active month-level goals of `month`, in the order given. */
export function activeMonthGoals<
  G extends Pick<Goal, "level" | "status" | "due_date" | "created_at">,
>(goals: readonly G[], month: string, timeZone: string): G[] {
  return goals.filter(
    (goal) =>
      goal.level === "month" && goal.status === "active" && goalMonth(goal, timeZone) === month,
  );
}

export const previousMonth = (month: string) => addMonths(`${month}-01`, -1).slice(0, 7);

export type ReviewChoice = "done" | "carry" | "drop";

export type ReviewAction =
  | { id: string; kind: "status"; status: "done" }
  | { id: string; kind: "status"; status: "dropped"; reason: string }
  | { id: string; kind: "due"; due_date: string };

/** What the choices of step one write; goals without a choice are left alone. */
export function reviewActions(
  choices: ReadonlyMap<string, ReviewChoice>,
  currentMonth: string,
  dropReason: string,
): ReviewAction[] {
  return [...choices].map(([id, choice]): ReviewAction => {
    if (choice === "done") return { id, kind: "status", status: "done" };
    if (choice === "drop") return { id, kind: "status", status: "dropped", reason: dropReason };
    return { id, kind: "due", due_date: lastDayOfMonth(currentMonth) };
  });
}

/** The titles step two creates goals from: trimmed, non-blank, at most `limit`. */
export function newGoalTitles(titles: readonly string[], limit: number): string[] {
  return titles
    .map((title) => title.trim())
    .filter((title) => title !== "")
    .slice(0, limit);
}
