import { wallDateOf } from "./zoneOffset";

/**
 * The calendar day of an instant in an IANA zone. Kept apart from ./days and its Temporal
 * polyfill: the repositories built at start-up need it, and the platform's own zone data gives
 * the same answer (days.test.ts checks both against each other).
 */

const pad = (value: number, width: number) => String(value).padStart(width, "0");

/** The `YYYY-MM-DD` day held in a floating date's UTC fields (see ./zoneOffset). */
export function dayOfWallDate(wall: Date): string {
  return `${pad(wall.getUTCFullYear(), 4)}-${pad(wall.getUTCMonth() + 1, 2)}-${pad(wall.getUTCDate(), 2)}`;
}

/** The `YYYY-MM-DD` day of an instant (a Date or an ISO text with an offset) in `timeZone`. */
export function localDayOf(instant: string | Date, timeZone: string): string {
  const epochMs = typeof instant === "string" ? Date.parse(instant) : instant.getTime();
  if (!Number.isFinite(epochMs)) throw new RangeError(`Not an instant: ${String(instant)}`);
  return dayOfWallDate(wallDateOf(epochMs, timeZone));
}

/** The UTC calendar day of a stored timestamp: its first ten characters. */
export function utcDayOf(timestamp: string): string {
  return timestamp.slice(0, 10);
}
