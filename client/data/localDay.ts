/**
 * The calendar day of an instant in an IANA zone. Kept apart from ./days and its Temporal
 * polyfill: the repositories built at start-up need it, and the platform's own zone data gives
 * the same answer (days.test.ts checks both against each other).
 */

const dayFormatters = new Map<string, Intl.DateTimeFormat>();

function dayFormatter(timeZone: string): Intl.DateTimeFormat {
  let formatter = dayFormatters.get(timeZone);
  if (!formatter) {
    // "en-CA" writes YYYY-MM-DD parts; the parts are picked by type, not by position.
    formatter = new Intl.DateTimeFormat("en-CA", {
      timeZone,
      calendar: "iso8601",
      numberingSystem: "latn",
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
    });
    dayFormatters.set(timeZone, formatter);
  }
  return formatter;
}

/** The `YYYY-MM-DD` day of an instant (a Date or an ISO text with an offset) in `timeZone`. */
export function localDayOf(instant: string | Date, timeZone: string): string {
  const epochMs = typeof instant === "string" ? Date.parse(instant) : instant.getTime();
  if (!Number.isFinite(epochMs)) throw new RangeError(`Not an instant: ${String(instant)}`);
  const parts = dayFormatter(timeZone).formatToParts(epochMs);
  const pick = (type: Intl.DateTimeFormatPartTypes) =>
    parts.find((part) => part.type === type)?.value ?? "";
  return `${pick("year").padStart(4, "0")}-${pick("month")}-${pick("day")}`;
}

/** The UTC calendar day of a stored timestamp: its first ten characters. */
export function utcDayOf(timestamp: string): string {
  return timestamp.slice(0, 10);
}
