import { isoWeekday } from "@data/days";
import { ruleParts } from "./recurrence";

/**
 * The event form's repeat fields and the rule they write.
 *
 * Invariants:
 * - Saving always writes the rule anew from the form, so parts the form does not model
 *   (INTERVAL, BYSETPOS …) are dropped; reading never fails (an unreadable rule reads as
 *   "Don't repeat").
 * - The end "until" writes the date followed by "T235959Z"; "count" writes max(1, ⌊N⌋), and a
 *   count that is not a number counts as 1.
 */

export const repeatChoices = [
  "none",
  "daily",
  "weekdays",
  "weekly",
  "monthly_day",
  "monthly_nth",
  "yearly",
] as const;
export type RepeatChoice = (typeof repeatChoices)[number];

export const repeatEndKinds = ["never", "until", "count"] as const;
export type RepeatEndKind = (typeof repeatEndKinds)[number];

export const weekdayCodes = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"] as const;
export type WeekdayCode = (typeof weekdayCodes)[number];

export interface RepeatForm {
  repeat: RepeatChoice;
  /** Weekly only; empty means the date's own weekday. */
  weekdays: WeekdayCode[];
  end: RepeatEndKind;
  /** `YYYY-MM-DD`, or "" when not chosen yet. */
  until: string;
  /** As typed. */
  count: string;
}

export const noRepeat: RepeatForm = {
  repeat: "none",
  weekdays: [],
  end: "never",
  until: "",
  count: "10",
};

/** The weekday code of a day. */
export const weekdayOf = (day: string): WeekdayCode => weekdayCodes[isoWeekday(day) - 1] ?? "MO";

/** The week of the month of a day, 1–5. */
export const weekOfMonth = (day: string) => Math.ceil(Number(day.slice(8, 10)) / 7);

/** The BYDAY value of "every month on the n-th weekday" for a day; -1 for the 29th–31st. */
export function nthWeekdayOf(day: string): { nth: 1 | 2 | 3 | 4 | -1; weekday: WeekdayCode } {
  const n = weekOfMonth(day);
  return { nth: n >= 5 ? -1 : (n as 1 | 2 | 3 | 4), weekday: weekdayOf(day) };
}

export function countOf(text: string): number {
  const value = Number(text);
  return Number.isFinite(value) ? Math.max(1, Math.trunc(value)) : 1;
}

/** The rule written for the repeat fields of an event on `day`, or null for none. */
export function ruleFromForm(form: RepeatForm, day: string): string | null {
  const parts: string[] = [];
  switch (form.repeat) {
    case "none":
      return null;
    case "daily":
      parts.push("FREQ=DAILY");
      break;
    case "weekdays":
      parts.push("FREQ=WEEKLY", "BYDAY=MO,TU,WE,TH,FR");
      break;
    case "weekly": {
      const chosen = weekdayCodes.filter((code) => form.weekdays.includes(code));
      parts.push(
        "FREQ=WEEKLY",
        `BYDAY=${(chosen.length > 0 ? chosen : [weekdayOf(day)]).join(",")}`,
      );
      break;
    }
    case "monthly_day":
      parts.push("FREQ=MONTHLY", `BYMONTHDAY=${Number(day.slice(8, 10))}`);
      break;
    case "monthly_nth": {
      const { nth, weekday } = nthWeekdayOf(day);
      parts.push("FREQ=MONTHLY", `BYDAY=${nth}${weekday}`);
      break;
    }
    case "yearly":
      parts.push(
        "FREQ=YEARLY",
        `BYMONTH=${Number(day.slice(5, 7))}`,
        `BYMONTHDAY=${Number(day.slice(8, 10))}`,
      );
      break;
  }
  if (form.end === "until" && /^\d{4}-\d{2}-\d{2}$/.test(form.until)) {
    parts.push(`UNTIL=${form.until.replaceAll("-", "")}T235959Z`);
  } else if (form.end === "count") {
    parts.push(`COUNT=${countOf(form.count)}`);
  }
  return parts.join(";");
}

/** The repeat fields of a stored rule. */
export function formFromRule(rule: string | null): RepeatForm {
  if (rule === null || rule.trim() === "") return noRepeat;
  const parts = ruleParts(rule);
  const until = parts.get("UNTIL");
  const count = parts.get("COUNT");
  const form: RepeatForm = { ...noRepeat };
  if (until !== undefined && /^\d{8}/.test(until)) {
    form.end = "until";
    form.until = `${until.slice(0, 4)}-${until.slice(4, 6)}-${until.slice(6, 8)}`;
  } else if (count !== undefined) {
    form.end = "count";
    form.count = count;
  }
  const freq = parts.get("FREQ")?.toUpperCase();
  const byDay = parts.get("BYDAY")?.toUpperCase();
  if (freq === "DAILY") form.repeat = "daily";
  else if (freq === "WEEKLY" && byDay === "MO,TU,WE,TH,FR") form.repeat = "weekdays";
  else if (freq === "WEEKLY") {
    form.repeat = "weekly";
    form.weekdays = (byDay ?? "")
      .split(",")
      .filter((code): code is WeekdayCode => (weekdayCodes as readonly string[]).includes(code));
  } else if (freq === "MONTHLY") form.repeat = byDay ? "monthly_nth" : "monthly_day";
  else if (freq === "YEARLY") form.repeat = "yearly";
  else return noRepeat;
  return form;
}
