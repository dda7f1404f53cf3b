/**
 * Whole-day arithmetic on `YYYY-MM-DD` texts. Days are counted as UTC days so that a
 * daylight-saving change never makes a day 23 or 25 hours long.
 */

const DATE_SHAPE = /^(\d{4})-(\d{2})-(\d{2})$/;
const MS_PER_DAY = 86_400_000;

function parts(date: string): [number, number, number] | null {
  const match = DATE_SHAPE.exec(date);
  if (!match) return null;
  return [Number(match[1]), Number(match[2]), Number(match[3])];
}

/** `YYYY-MM-DD` that names a real calendar day (2023-02-29 does not). */
export function isCalendarDate(text: string): boolean {
  const p = parts(text);
  if (!p) return false;
  const [year, month, day] = p;
  if (month < 1 || month > 12 || day < 1) return false;
  return day <= daysInMonth(year, month);
}

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function toUtcMs(date: string): number {
  const p = parts(date);
  if (!p) return Number.NaN;
  return Date.UTC(p[0], p[1] - 1, p[2]);
}

function fromUtcMs(ms: number): string {
  return new Date(ms).toISOString().slice(0, 10);
}

/** `to` − `from` in whole days; NaN when either is not a date. */
export function daysBetween(from: string, to: string): number {
  return Math.round((toUtcMs(to) - toUtcMs(from)) / MS_PER_DAY);
}

export function addDays(date: string, days: number): string {
  return fromUtcMs(toUtcMs(date) + days * MS_PER_DAY);
}

/** Same month and day `years` later; 29 February becomes 28 February in a common year. */
export function addYears(date: string, years: number): string {
  const p = parts(date);
  if (!p) return date;
  const year = p[0] + years;
  const day = Math.min(p[2], daysInMonth(year, p[1]));
  return `${String(year).padStart(4, "0")}-${String(p[1]).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
}

/** The calendar day of an instant as seen in `timeZone` (an IANA name). */
const dayFormatters = new Map<string, Intl.DateTimeFormat>();

function dayFormatter(timeZone: string): Intl.DateTimeFormat {
  let formatter = dayFormatters.get(timeZone);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat("en-CA", {
      timeZone,
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
    });
    dayFormatters.set(timeZone, formatter);
  }
  return formatter;
}

export function localDayOf(instant: string | Date, timeZone: string): string {
  const date = typeof instant === "string" ? new Date(instant) : instant;
  const fields = dayFormatter(timeZone).formatToParts(date);
  const pick = (type: Intl.DateTimeFormatPartTypes) =>
    fields.find((f) => f.type === type)?.value ?? "";
  return `${pick("year")}-${pick("month")}-${pick("day")}`;
}

/** The UTC calendar day of a stored timestamp: its first ten characters. */
export function utcDayOf(timestamp: string): string {
  return timestamp.slice(0, 10);
}
