import { addDays, addMonths, daysBetween, daysInMonth } from "@data/days";
import { roundHalfUp } from "@data/numbers";

/**
 * The date series of a recurring payment. Dates are calendar days; the day of month (and the
 * month of a yearly rule) always comes from the anchor, so an anchor on the 31st gives 28 or 29
 * February and then 31 March again, never 28 March.
 */

export const PERIODS = ["monthly", "weekly", "yearly"] as const;
export type Period = (typeof PERIODS)[number];

/** Day `day` of a month, or the month's last day when it is shorter. */
function clampedDay(month: string, day: number): string {
  return `${month}-${String(Math.min(day, daysInMonth(month))).padStart(2, "0")}`;
}

/** The first date of the rule's series later than `after` and not earlier than `anchor`. */
export function nextOccurrence(period: Period, anchor: string, after: string): string {
  if (after < anchor) return anchor;
  if (period === "weekly") {
    return addDays(anchor, (Math.floor(daysBetween(anchor, after) / 7) + 1) * 7);
  }
  const step = period === "monthly" ? 1 : 12;
  const day = Number(anchor.slice(8, 10));
  // Yearly rules keep the anchor's month; monthly ones start from the month of `after`.
  let month =
    period === "monthly" ? after.slice(0, 7) : `${after.slice(0, 4)}-${anchor.slice(5, 7)}`;
  for (;;) {
    const candidate = clampedDay(month, day);
    if (candidate > after && candidate >= anchor) return candidate;
    month = addMonths(`${month}-01`, step).slice(0, 7);
  }
}

/** The first series date on or after `today`. */
export function firstDueDate(period: Period, anchor: string, today: string): string {
  if (anchor >= today) return anchor;
  return nextOccurrence(period, anchor, addDays(today, -1));
}

/**
 * The payment a rule offers first: the latest series date on or before `today` (a rent set up on
 * the 20th for the 15th is due at once), or the anchor when it lies ahead. Older dates of a
 * long-running series are history, not a backlog to confirm one by one.
 */
export function currentDueDate(period: Period, anchor: string, today: string): string {
  if (anchor >= today) return anchor;
  // Every period is at most a year, so a series date lies within the last 367 days.
  let due = nextOccurrence(period, anchor, addDays(today, -367));
  for (;;) {
    const next = nextOccurrence(period, anchor, due);
    if (next > today) return due;
    due = next;
  }
}

/**
 * The `next_date` a rule gets when saved from the editor: kept when an existing rule's anchor and
 * period did not change, else the payment due now (`currentDueDate`).
 */
export function nextDateOnSave(
  stored: { anchor_date: string; period: Period; next_date: string } | null,
  period: Period,
  anchor: string,
  today: string,
): string {
  if (stored && stored.anchor_date === anchor && stored.period === period) return stored.next_date;
  return currentDueDate(period, anchor, today);
}

export interface RuleAmount {
  kind: "income" | "expense";
  period: Period;
  amount_minor: number;
  currency: string;
  active: boolean;
}

/** What the active expense rules in the main currency cost a month; other currencies are left out. */
export function monthlyEquivalent(rules: readonly RuleAmount[], main: string): number {
  let sum = 0;
  for (const rule of rules) {
    if (!rule.active || rule.kind !== "expense" || rule.currency !== main) continue;
    if (rule.period === "monthly") sum += rule.amount_minor;
    else if (rule.period === "weekly") sum += roundHalfUp((rule.amount_minor * 52) / 12);
    else sum += roundHalfUp(rule.amount_minor / 12);
  }
  return sum;
}

/** The category of the first statement rule whose pattern occurs in the description. */
export function matchRule(
  rules: readonly { pattern: string; category_id: string }[],
  description: string,
): string | null {
  const text = description.toLowerCase();
  for (const rule of rules) {
    const pattern = rule.pattern.trim().toLowerCase();
    if (pattern !== "" && text.includes(pattern)) return rule.category_id;
  }
  return null;
}

/** Reminder days as typed: clamped to 0–14, anything unreadable as 0. */
export function readRemindDays(text: string): number {
  const value = Math.trunc(Number(text));
  if (!Number.isFinite(value)) return 0;
  return Math.min(14, Math.max(0, value));
}
