/**
 * Calendar days, months and ISO weeks.
 *
 * Invariants:
 * - A day is a `YYYY-MM-DD` text (years 0000–9999) and a month a `YYYY-MM` text; arithmetic on
 *   them is calendar arithmetic on whole days, so a daylight-saving change never makes a day 23
 *   or 25 hours long.
 * - Functions that take a day answer NaN (numbers) or throw a RangeError (texts) for a text that
 *   is not a calendar day; `isCalendarDate` says which texts are.
 * - Weeks are ISO weeks, Monday to Sunday; week 1 holds the year's first Thursday.
 * - The arithmetic is integer arithmetic on day numbers (days since 1970-01-01 in the proleptic
 *   Gregorian calendar), which is exact for calendar days. The Temporal polyfill gives the same
 *   results (days.test.ts checks them against it) but costs 30–40 µs a call for `add` and `until`,
 *   and the goals board runs these per goal. Time zones, where the rules are not arithmetic,
 *   go through Temporal in ./zonedTime; the day of an instant uses the platform's zone data.
 */

const DAY_SHAPE = /^(\d{4})-(\d{2})-(\d{2})$/;
const MONTH_SHAPE = /^(\d{4})-(\d{2})$/;

const isLeapYear = (year: number) => (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;

function monthLength(year: number, month: number): number {
  if (month === 2) return isLeapYear(year) ? 29 : 28;
  return month === 4 || month === 6 || month === 9 || month === 11 ? 30 : 31;
}

interface Civil {
  year: number;
  month: number;
  day: number;
}

function parseDay(text: string): Civil | null {
  const match = DAY_SHAPE.exec(text);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (month < 1 || month > 12 || day < 1 || day > monthLength(year, month)) return null;
  return { year, month, day };
}

function requireDay(text: string): Civil {
  const civil = parseDay(text);
  if (!civil) throw new RangeError(`Not a calendar day: ${text}`);
  return civil;
}

const pad = (value: number, width: number) => String(value).padStart(width, "0");

function formatDay({ year, month, day }: Civil): string {
  if (year < 0 || year > 9999) throw new RangeError(`Year outside 0000–9999: ${year}`);
  return `${pad(year, 4)}-${pad(month, 2)}-${pad(day, 2)}`;
}

// Day numbers after H. Hinnant's days_from_civil / civil_from_days (exact for every year).
function dayNumber({ year, month, day }: Civil): number {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yearOfEra = y - era * 400;
  const dayOfYear = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const dayOfEra =
    yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

function civilOf(dayNo: number): Civil {
  const z = dayNo + 719468;
  const era = Math.floor(z / 146097);
  const dayOfEra = z - era * 146097;
  const yearOfEra = Math.floor(
    (dayOfEra -
      Math.floor(dayOfEra / 1460) +
      Math.floor(dayOfEra / 36524) -
      Math.floor(dayOfEra / 146096)) /
      365,
  );
  const dayOfYear =
    dayOfEra - (365 * yearOfEra + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100));
  const mp = Math.floor((5 * dayOfYear + 2) / 153);
  const day = dayOfYear - Math.floor((153 * mp + 2) / 5) + 1;
  const month = mp < 10 ? mp + 3 : mp - 9;
  return { year: yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day };
}

/** `YYYY-MM-DD` that names a real calendar day (2023-02-29 does not). */
export function isCalendarDate(text: string): boolean {
  return parseDay(text) !== null;
}

/** `to` − `from` in whole days; NaN when either is not a calendar day. */
export function daysBetween(from: string, to: string): number {
  const a = parseDay(from);
  const b = parseDay(to);
  if (!a || !b) return Number.NaN;
  return dayNumber(b) - dayNumber(a);
}

export function addDays(day: string, days: number): string {
  if (!Number.isInteger(days)) throw new RangeError(`Not a whole number of days: ${days}`);
  return formatDay(civilOf(dayNumber(requireDay(day)) + days));
}

/** Same day `months` later; a day past the end of the target month becomes its last day. */
export function addMonths(text: string, months: number): string {
  if (!Number.isInteger(months)) throw new RangeError(`Not a whole number of months: ${months}`);
  const { year, month, day } = requireDay(text);
  const index = year * 12 + (month - 1) + months;
  const targetYear = Math.floor(index / 12);
  const targetMonth = index - targetYear * 12 + 1;
  const targetDay = Math.min(day, monthLength(targetYear, targetMonth));
  return formatDay({ year: targetYear, month: targetMonth, day: targetDay });
}

/** The `YYYY-MM` month `by` months after (or, negative, before) `month`. */
export function shiftMonth(month: string, by: number): string {
  return addMonths(`${month}-01`, by).slice(0, 7);
}

/** Same month and day `years` later; 29 February becomes 28 February in a common year. */
export function addYears(day: string, years: number): string {
  return addMonths(day, years * 12);
}

function parseMonth(text: string): { year: number; month: number } {
  const match = MONTH_SHAPE.exec(text);
  const month = Number(match?.[2]);
  if (!match || month < 1 || month > 12) throw new RangeError(`Not a month: ${text}`);
  return { year: Number(match[1]), month };
}

/** The `YYYY-MM` month of a day. */
export function monthOf(day: string): string {
  requireDay(day);
  return day.slice(0, 7);
}

export function daysInMonth(month: string): number {
  const { year, month: m } = parseMonth(month);
  return monthLength(year, m);
}

export function firstDayOfMonth(month: string): string {
  parseMonth(month);
  return `${month}-01`;
}

export function lastDayOfMonth(month: string): string {
  return `${month}-${pad(daysInMonth(month), 2)}`;
}

/** 1 for Monday … 7 for Sunday. */
export function isoWeekday(day: string): number {
  // Day 0, 1970-01-01, was a Thursday.
  return ((((dayNumber(requireDay(day)) + 3) % 7) + 7) % 7) + 1;
}

/** The Monday that starts the ISO week of `day`. */
export function isoWeekStart(day: string): string {
  return addDays(day, 1 - isoWeekday(day));
}

/** The Sunday that ends the ISO week of `day`. */
export function isoWeekEnd(day: string): string {
  return addDays(day, 7 - isoWeekday(day));
}

export interface IsoWeek {
  /** The week-numbering year, which differs from the calendar year around New Year. */
  year: number;
  week: number;
}

export function isoWeekOf(day: string): IsoWeek {
  // The week belongs to the year of its Thursday.
  const thursday = dayNumber(requireDay(day)) - isoWeekday(day) + 4;
  const year = civilOf(thursday).year;
  return { year, week: Math.floor((thursday - dayNumber({ year, month: 1, day: 1 })) / 7) + 1 };
}

export { localDayOf, utcDayOf } from "./localDay";
