/**
 * Wall clocks of instants in IANA zones, fast enough for every block of a calendar screen.
 *
 * The platform's zone data answers through Intl.DateTimeFormat, which costs microseconds a call;
 * a week of a busy calendar asks a few thousand times. Offsets only change at a zone's
 * transitions, so each zone keeps, per UTC day, the offset and where in the day it changes, and an
 * instant's wall clock is plain arithmetic on it.
 *
 * Invariants:
 * - A zone changes its offset at most once a day: in the zone data of 1850–2100 no two
 *   transitions are less than a day apart. A day whose two ends have one offset has it
 *   throughout; in a day whose ends differ, the change is found to the second.
 * - Offsets and transitions are whole seconds (historical local mean times have seconds); the
 *   wall clock keeps the instant's milliseconds.
 * - An unknown zone throws a RangeError, as Intl and Temporal do.
 */

const DAY_MS = 86_400_000;
/** Past this many days a zone's cache starts again, so memory stays bounded. */
const MAX_CACHED_DAYS = 20_000;

/** One UTC day of a zone: `before` until the instant `change`, `after` from it. */
interface DayOffsets {
  change: number;
  before: number;
  after: number;
}

const formatters = new Map<string, Intl.DateTimeFormat>();
const days = new Map<string, Map<number, DayOffsets>>();

function formatter(timeZone: string): Intl.DateTimeFormat {
  let found = formatters.get(timeZone);
  if (!found) {
    found = new Intl.DateTimeFormat("en-US", {
      timeZone,
      calendar: "iso8601",
      numberingSystem: "latn",
      hourCycle: "h23",
      era: "short",
      year: "numeric",
      month: "numeric",
      day: "numeric",
      hour: "numeric",
      minute: "numeric",
      second: "numeric",
    });
    formatters.set(timeZone, found);
  }
  return found;
}

/** The zone's offset at a whole second, asked of the platform. */
function exactOffset(epochSecondMs: number, timeZone: string): number {
  let year = 0;
  let month = 0;
  let day = 0;
  let hour = 0;
  let minute = 0;
  let second = 0;
  let beforeCommonEra = false;
  for (const part of formatter(timeZone).formatToParts(epochSecondMs)) {
    switch (part.type) {
      case "year":
        year = Number(part.value);
        break;
      case "month":
        month = Number(part.value);
        break;
      case "day":
        day = Number(part.value);
        break;
      case "hour":
        hour = Number(part.value);
        break;
      case "minute":
        minute = Number(part.value);
        break;
      case "second":
        second = Number(part.value);
        break;
      case "era":
        beforeCommonEra = part.value === "BC" || part.value === "B";
        break;
    }
  }
  const wall = new Date(0);
  wall.setUTCFullYear(beforeCommonEra ? 1 - year : year, month - 1, day);
  wall.setUTCHours(hour, minute, second, 0);
  return wall.getTime() - epochSecondMs;
}

function dayOffsets(day: number, timeZone: string): DayOffsets {
  const start = day * DAY_MS;
  const before = exactOffset(start, timeZone);
  const after = exactOffset(start + DAY_MS - 1000, timeZone);
  if (before === after) return { change: start, before, after };
  // The one change of the day, to the second: `low` still has the old offset, `high` the new.
  let low = start;
  let high = start + DAY_MS - 1000;
  while (high - low > 1000) {
    const middle = Math.floor((low + high) / 2000) * 1000;
    if (exactOffset(middle, timeZone) === before) low = middle;
    else high = middle;
  }
  return { change: high, before, after };
}

/** The zone's offset from UTC at an instant, in milliseconds (wall clock minus UTC). */
export function zoneOffsetAt(epochMs: number, timeZone: string): number {
  let zone = days.get(timeZone);
  if (!zone) {
    zone = new Map();
    days.set(timeZone, zone);
  }
  const day = Math.floor(epochMs / DAY_MS);
  let offsets = zone.get(day);
  if (offsets === undefined) {
    offsets = dayOffsets(day, timeZone);
    if (zone.size >= MAX_CACHED_DAYS) zone.clear();
    zone.set(day, offsets);
  }
  return epochMs < offsets.change ? offsets.before : offsets.after;
}

/**
 * A date whose UTC fields hold the instant's wall-clock time in the zone (a "floating" date):
 * read it with getUTCFullYear, getUTCHours and so on.
 */
export function wallDateOf(epochMs: number, timeZone: string): Date {
  return new Date(epochMs + zoneOffsetAt(epochMs, timeZone));
}
