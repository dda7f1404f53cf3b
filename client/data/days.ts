import { Temporal } from "temporal-polyfill";

/**
 * Calendar days, months, ISO weeks and time zones.
 *
 * Invariants:
 * - A day is a `YYYY-MM-DD` text and a month a `YYYY-MM` text; arithmetic on them is calendar
 *   arithmetic (no hours involved), so a daylight-saving change never makes a day 23 or 25 hours
 *   long.
 * - Instants are ISO 8601 texts in UTC; the zone is always an explicit IANA name, never the
 *   process's own zone.
 * - A wall-clock time that a zone skips (the spring-forward gap) moves forward by the gap's
 *   length and one that it repeats (the autumn fold) takes the earlier instant: the
 *   "compatible" rule that calendars use.
 * - Weeks are ISO weeks, Monday to Sunday.
 * - The day of an instant in a zone lives in ./localDay (re-exported here) without the polyfill, so
 *   the code that runs before the first screen does not load it.
 * - Functions that take a day text answer NaN (numbers) or throw a RangeError (texts) for a text
 *   that is not a calendar day; `isCalendarDate` says which texts are.
 */

const DAY_SHAPE = /^\d{4}-\d{2}-\d{2}$/;
const MONTH_SHAPE = /^\d{4}-\d{2}$/;
const TIME_SHAPE = /^\d{2}:\d{2}(:\d{2})?$/;

function plainDate(day: string): Temporal.PlainDate {
  if (!DAY_SHAPE.test(day)) throw new RangeError(`Not a calendar day: ${day}`);
  return Temporal.PlainDate.from(day, { overflow: "reject" });
}

/** `YYYY-MM-DD` that names a real calendar day (2023-02-29 does not). */
export function isCalendarDate(text: string): boolean {
  try {
    plainDate(text);
    return true;
  } catch {
    return false;
  }
}

/** `to` − `from` in whole days; NaN when either is not a calendar day. */
export function daysBetween(from: string, to: string): number {
  if (!isCalendarDate(from) || !isCalendarDate(to)) return Number.NaN;
  return plainDate(from).until(plainDate(to), { largestUnit: "days" }).days;
}

export function addDays(day: string, days: number): string {
  return plainDate(day).add({ days }).toString();
}

/** Same day `months` later; a day past the end of the target month becomes its last day. */
export function addMonths(day: string, months: number): string {
  return plainDate(day).add({ months }, { overflow: "constrain" }).toString();
}

/** Same month and day `years` later; 29 February becomes 28 February in a common year. */
export function addYears(day: string, years: number): string {
  return plainDate(day).add({ years }, { overflow: "constrain" }).toString();
}

/** The `YYYY-MM` month of a day. */
export function monthOf(day: string): string {
  return plainDate(day).toPlainYearMonth().toString();
}

export function daysInMonth(month: string): number {
  if (!MONTH_SHAPE.test(month)) throw new RangeError(`Not a month: ${month}`);
  return Temporal.PlainYearMonth.from(month, { overflow: "reject" }).daysInMonth;
}

export function firstDayOfMonth(month: string): string {
  return `${month}-01`;
}

export function lastDayOfMonth(month: string): string {
  return `${month}-${String(daysInMonth(month)).padStart(2, "0")}`;
}

/** 1 for Monday … 7 for Sunday. */
export function isoWeekday(day: string): number {
  return plainDate(day).dayOfWeek;
}

/** The Monday that starts the ISO week of `day`. */
export function isoWeekStart(day: string): string {
  const date = plainDate(day);
  return date.subtract({ days: date.dayOfWeek - 1 }).toString();
}

/** The Sunday that ends the ISO week of `day`. */
export function isoWeekEnd(day: string): string {
  return addDays(isoWeekStart(day), 6);
}

export interface IsoWeek {
  /** The week-numbering year, which differs from the calendar year around New Year. */
  year: number;
  week: number;
}

export function isoWeekOf(day: string): IsoWeek {
  const date = plainDate(day);
  return { year: date.yearOfWeek ?? date.year, week: date.weekOfYear ?? 0 };
}

export { localDayOf, utcDayOf } from "./localDay";

/**
 * The UTC instant (24-character timestamp) of a wall-clock time `HH:MM` or `HH:MM:SS` on `day`
 * in `timeZone`; times in a gap or a fold follow the "compatible" rule above.
 */
export function instantOfWallTime(day: string, time: string, timeZone: string): string {
  if (!TIME_SHAPE.test(time)) throw new RangeError(`Not a time of day: ${time}`);
  const wall = plainDate(day).toPlainDateTime(
    Temporal.PlainTime.from(time, { overflow: "reject" }),
  );
  const instant = wall.toZonedDateTime(timeZone, { disambiguation: "compatible" }).toInstant();
  return new Date(instant.epochMilliseconds).toISOString();
}

/** Whether the runtime knows `timeZone` as an IANA zone. */
export function isKnownTimeZone(timeZone: string): boolean {
  try {
    Temporal.Now.instant().toZonedDateTimeISO(timeZone);
    return true;
  } catch {
    return false;
  }
}
