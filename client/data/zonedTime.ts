import { Temporal } from "temporal-polyfill";

/**
 * Wall-clock times in IANA time zones (events planned "at 09:00 in Berlin").
 *
 * Invariants:
 * - Instants are 24-character UTC timestamps; zones are always explicit, never the process's own.
 * - A wall-clock time that the zone skips (the spring-forward gap) moves forward by the gap's
 *   length, and one that it repeats (the autumn fold) takes the earlier instant: Temporal's
 *   "compatible" disambiguation, the rule calendars use.
 * - Unknown zones and malformed texts throw a RangeError.
 */

const TIME_SHAPE = /^\d{2}:\d{2}(:\d{2})?$/;

function toTimestamp(epochMs: number): string {
  return new Date(epochMs).toISOString();
}

/** The instant of a wall-clock time `HH:MM` or `HH:MM:SS` on `day` (`YYYY-MM-DD`) in `timeZone`. */
export function instantOfWallTime(day: string, time: string, timeZone: string): string {
  if (!TIME_SHAPE.test(time)) throw new RangeError(`Not a time of day: ${time}`);
  const wall = Temporal.PlainDate.from(day, { overflow: "reject" }).toPlainDateTime(
    Temporal.PlainTime.from(time, { overflow: "reject" }),
  );
  const zoned = wall.toZonedDateTime(timeZone, { disambiguation: "compatible" });
  return toTimestamp(zoned.epochMilliseconds);
}

export interface WallTime {
  /** `YYYY-MM-DD` */
  day: string;
  /** `HH:MM` */
  time: string;
}

/** The day and wall-clock time at which `instant` happens in `timeZone`. */
export function wallTimeOf(instant: string, timeZone: string): WallTime {
  const zoned = Temporal.Instant.from(instant).toZonedDateTimeISO(timeZone);
  return {
    day: zoned.toPlainDate().toString(),
    time: zoned.toPlainTime().toString({ smallestUnit: "minute" }),
  };
}

/** Whether the runtime knows `timeZone` as an IANA zone. */
export function isKnownTimeZone(timeZone: string): boolean {
  try {
    Temporal.Instant.fromEpochMilliseconds(0).toZonedDateTimeISO(timeZone);
    return true;
  } catch {
    return false;
  }
}
