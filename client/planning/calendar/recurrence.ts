import { RRule, type Options, type Weekday } from "rrule";
import { Temporal } from "temporal-polyfill";
import { wallDateOf, zoneOffsetAt } from "@data/zoneOffset";
import { clockRuleDates } from "./clockRules";
import { simpleRuleDates } from "./simpleRules";

/**
 * Recurrence rules evaluated on a floating wall clock.
 *
 * Invariants:
 * - A rule is RFC 5545 RRULE text without the "RRULE:" prefix (a leading one is ignored). Parts
 *   this engine does not know are dropped, so a rule from another calendar still expands; a rule
 *   without FREQ or with an unreadable part value reads as no rule at all.
 * - rrule works on JavaScript dates; here their UTC fields carry a wall-clock time with no zone
 *   ("floating"). Turning a wall-clock time into an instant is done by the caller in the event's
 *   zone, with Temporal's "compatible" disambiguation (a time in a spring gap moves forward, one
 *   in an autumn fold takes the earlier instant).
 * - A date-only UNTIL means "through that whole day", also for timed series.
 * - Any window costs about the same however long ago the series began: its start is moved
 *   forward arithmetically for every frequency, and so is COUNT when the rule repeats the same
 *   occurrences every period. A COUNT rule of another shape that can still end before or in the
 *   window is walked from its start, at most `maxWalkedOccurrences` of it; beyond that the window
 *   shows nothing of it and the truncation is logged.
 * - An expansion yields at most `maxOccurrencesPerWindow` dates, so one dense rule cannot stall a
 *   screen. Imports refuse rules that can repeat more than `maxOccurrencesPerDay` times a day.
 */

export const maxOccurrencesPerWindow = 500;
/** Every 15 minutes: the finest step the calendar's grid shows and drags by. */
export const maxOccurrencesPerDay = 96;
export const maxWalkedOccurrences = 500;
/** Dates of the margins before the shown part count here: a day of a dense rule, not more. */
const maxEmittedPerWindow = 2_500;

const SECOND_MS = 1000;
const MINUTE_MS = 60_000;
const HOUR_MS = 3_600_000;
const DAY_MS = 86_400_000;

const knownParts = new Set([
  "FREQ",
  "INTERVAL",
  "COUNT",
  "UNTIL",
  "BYSECOND",
  "BYMINUTE",
  "BYHOUR",
  "BYDAY",
  "BYMONTHDAY",
  "BYYEARDAY",
  "BYWEEKNO",
  "BYMONTH",
  "BYSETPOS",
  "WKST",
]);

/** The parts of a rule as name → value, upper-cased names, in their order. */
export function ruleParts(rule: string): Map<string, string> {
  const parts = new Map<string, string>();
  const text = rule.trim().replace(/^RRULE:/i, "");
  for (const piece of text.split(";")) {
    const at = piece.indexOf("=");
    if (at <= 0) continue;
    parts.set(piece.slice(0, at).trim().toUpperCase(), piece.slice(at + 1).trim());
  }
  return parts;
}

export function writeRuleParts(parts: Map<string, string>): string {
  return [...parts].map(([name, value]) => `${name}=${value}`).join(";");
}

/** Rules read so far, by their text: every window expands the same few hundred series again. */
const readRules = new Map<string, Readonly<Partial<Options>> | null>();
const readRulesLimit = 2_000;

/** The rule's options for rrule (shared, never to be changed), or null when it cannot be read. */
export function parseRule(rule: string | null): Readonly<Partial<Options>> | null {
  if (rule === null || rule.trim() === "") return null;
  const known = readRules.get(rule);
  if (known !== undefined) return known;
  const options = readRule(rule);
  if (readRules.size >= readRulesLimit) readRules.clear();
  readRules.set(rule, options === null ? null : Object.freeze(options));
  return options;
}

function readRule(rule: string): Partial<Options> | null {
  const parts = ruleParts(rule);
  if (!parts.has("FREQ")) return null;
  const kept = new Map([...parts].filter(([name]) => knownParts.has(name)));
  const until = kept.get("UNTIL");
  if (until !== undefined && /^\d{8}$/.test(until)) kept.set("UNTIL", `${until}T235959Z`);
  try {
    const options = RRule.parseString(writeRuleParts(kept));
    if (options.freq === undefined) return null;
    if (options.count !== undefined && options.count !== null && options.count < 0) return null;
    if (options.until && Number.isNaN(options.until.getTime())) return null;
    return options;
  } catch {
    return null;
  }
}

/** The floating date holding `epochMs`'s wall-clock time (whole seconds) in `timeZone`. */
export function floatingOfInstant(epochMs: number, timeZone: string): Date {
  const wall = wallDateOf(epochMs, timeZone).getTime();
  return new Date(wall - (((wall % 1000) + 1000) % 1000));
}

/** The instant of a floating date's wall-clock time in `timeZone`. */
export function instantOfFloating(floating: Date, timeZone: string): number {
  // Away from an offset change (the zone keeps one offset a day either side) the answer is plain
  // arithmetic; near one, Temporal settles gaps and folds.
  const wall = floating.getTime();
  const before = zoneOffsetAt(wall - DAY_MS, timeZone);
  if (before === zoneOffsetAt(wall + DAY_MS, timeZone)) return wall - before;
  return Temporal.PlainDateTime.from({
    year: floating.getUTCFullYear(),
    month: floating.getUTCMonth() + 1,
    day: floating.getUTCDate(),
    hour: floating.getUTCHours(),
    minute: floating.getUTCMinutes(),
    second: floating.getUTCSeconds(),
  }).toZonedDateTime(timeZone, { disambiguation: "compatible" }).epochMilliseconds;
}

/**
 * The rule's floating dates between `from` and `to`, both included: at most
 * `maxOccurrencesPerWindow` from `countFrom` on (the part of the window the caller shows), and at
 * most `maxEmittedPerWindow` in all. Dates before `countFrom` cannot show, and may be left out.
 */
export function floatingBetween(
  options: Partial<Options>,
  dtstart: Date,
  from: Date,
  to: Date,
  countFrom: Date = from,
): Date[] {
  // A series that ended before the window has nothing in it.
  if (options.until && options.until < from) return [];
  if (neverYields(options)) return [];
  // Arithmetic can start right where the shown part does.
  const clock = clockRuleDates(
    options,
    dtstart,
    countFrom > from ? countFrom : from,
    to,
    countFrom,
    maxOccurrencesPerWindow,
    maxEmittedPerWindow,
  );
  if (clock !== null) return clock;
  // Dates before `countFrom` cannot show: the start moves forward to it, not just to `from`.
  const reached = reachWindow(options, dtstart, countFrom);
  if (reached === "ended") return [];
  if (reached === "walk") return walkedBetween(options, dtstart, from, to);
  const simple = simpleRuleDates(
    reached.options,
    reached.dtstart,
    from,
    to,
    maxOccurrencesPerWindow,
  );
  if (simple !== null) return simple;
  const forward = fastForward(reached.options, reached.dtstart, countFrom);
  const rule = new RRule({ ...forward.options, dtstart: forward.dtstart, tzid: null });
  let counted = 0;
  const dates = rule.between(from, to, true, (date, index) => {
    if (index >= maxEmittedPerWindow) return false;
    if (date >= countFrom) counted += 1;
    return counted <= maxOccurrencesPerWindow;
  });
  return hasSetPositions(options)
    ? dates.filter((d) => holdsSetPosition(options, dtstart, d))
    : dates;
}

type Reached = { options: Partial<Options>; dtstart: Date } | "ended" | "walk";

/**
 * A COUNT rule as it stands shortly before `from`: its start moved forward by whole periods and
 * its count less the occurrences it skipped, when every period yields the same ones; the count
 * dropped when it cannot end before the window's last date; "ended" when it is used up before;
 * "walk" when only a walk from the start can tell. Other rules are returned as they are.
 */
function reachWindow(options: Partial<Options>, dtstart: Date, from: Date): Reached {
  const count = options.count;
  if (count === undefined || count === null) return { options, dtstart };
  const uniform = uniformPeriod(options);
  if (uniform !== null) {
    const periods = Math.floor((from.getTime() - dtstart.getTime()) / uniform.periodMs) - 1;
    if (periods <= 0) return { options, dtstart };
    const left = count - periods * uniform.perPeriod;
    if (left <= 0) return "ended";
    return {
      options: { ...options, count: left },
      dtstart: new Date(dtstart.getTime() + periods * uniform.periodMs),
    };
  }
  const before = mostOccurrencesBefore(options, dtstart, from);
  if (before + maxEmittedPerWindow <= count)
    return { options: { ...options, count: null }, dtstart };
  if (count <= maxWalkedOccurrences) return { options, dtstart };
  return "walk";
}

/** A COUNT rule's dates in [from, to], walked from its start and given up after a bound. */
function walkedBetween(options: Partial<Options>, dtstart: Date, from: Date, to: Date): Date[] {
  const dates: Date[] = [];
  let walked = 0;
  let truncated = false;
  walkFromStart(options, dtstart, (date) => {
    walked += 1;
    if (date > to) return false;
    if (date >= from) dates.push(date);
    if (dates.length >= maxOccurrencesPerWindow) return false;
    if (walked >= maxWalkedOccurrences) {
      truncated = true;
      return false;
    }
    return true;
  });
  if (truncated) reportTruncated(options);
  return truncated ? [] : dates;
}

const reported = new Set<string>();
function reportTruncated(options: Partial<Options>) {
  const text = RRule.optionsToString(options);
  if (reported.has(text)) return;
  reported.add(text);
  console.warn(`Recurrence too dense to expand, not shown: ${text}`);
}

/** How many values a BY part lists, or null when it is not set. */
function sizeOf(value: unknown): number | null {
  if (value === undefined || value === null) return null;
  if (Array.isArray(value)) return value.length > 0 ? value.length : null;
  return 1;
}

/** The distinct weekdays BYDAY names (ordinals aside), or null when it is not set. */
function weekdayCount(value: Options["byweekday"] | undefined): number | null {
  if (!hasValue(value)) return null;
  const list = (Array.isArray(value) ? value : [value]) as (number | Weekday | string)[];
  return new Set(list.map((entry) => (typeof entry === "object" ? entry.weekday : String(entry))))
    .size;
}

/** The most occurrences the rule can yield within one day. */
export function occurrencesPerDay(options: Partial<Options>): number {
  const hours = sizeOf(options.byhour);
  const minutes = sizeOf(options.byminute);
  const seconds = sizeOf(options.bysecond);
  const interval = Math.max(1, options.interval ?? 1);
  switch (options.freq) {
    case RRule.SECONDLY:
      return Math.min(
        Math.ceil(86_400 / interval),
        (hours ?? 24) * (minutes ?? 60) * (seconds ?? 60),
      );
    case RRule.MINUTELY:
      return Math.min(Math.ceil(1440 / interval), (hours ?? 24) * (minutes ?? 60)) * (seconds ?? 1);
    case RRule.HOURLY:
      return Math.min(Math.ceil(24 / interval), hours ?? 24) * (minutes ?? 1) * (seconds ?? 1);
    default:
      return (hours ?? 1) * (minutes ?? 1) * (seconds ?? 1);
  }
}

/**
 * The period after which the rule yields the same occurrences again, and how many it yields in
 * each, for rules no calendar part filters (no month, day of the month or year, week number or
 * set position; weekdays only for weekly rules): then any stretch of k periods holds exactly k
 * times as many. Null for every other rule.
 */
function uniformPeriod(options: Partial<Options>): { periodMs: number; perPeriod: number } | null {
  const calendarParts = [
    options.bysetpos,
    options.bymonth,
    options.bymonthday,
    options.bynmonthday,
    options.byyearday,
    options.byweekno,
    options.bynweekday,
    options.byeaster,
  ];
  if (calendarParts.some(hasValue)) return null;
  const interval = Math.max(1, options.interval ?? 1);
  const hours = sizeOf(options.byhour);
  const minutes = sizeOf(options.byminute);
  const seconds = sizeOf(options.bysecond);
  const weekdays = weekdayCount(options.byweekday);
  if (options.freq !== RRule.WEEKLY && weekdays !== null) return null;
  switch (options.freq) {
    case RRule.SECONDLY:
      if (hours !== null || minutes !== null || seconds !== null) return null;
      return { periodMs: interval * SECOND_MS, perPeriod: 1 };
    case RRule.MINUTELY:
      if (hours !== null || minutes !== null) return null;
      return { periodMs: interval * MINUTE_MS, perPeriod: seconds ?? 1 };
    case RRule.HOURLY:
      if (hours !== null) return null;
      return { periodMs: interval * HOUR_MS, perPeriod: (minutes ?? 1) * (seconds ?? 1) };
    case RRule.DAILY:
      return {
        periodMs: interval * DAY_MS,
        perPeriod: (hours ?? 1) * (minutes ?? 1) * (seconds ?? 1),
      };
    case RRule.WEEKLY:
      return {
        periodMs: interval * 7 * DAY_MS,
        perPeriod: (weekdays ?? 1) * (hours ?? 1) * (minutes ?? 1) * (seconds ?? 1),
      };
    default:
      return null;
  }
}

/** An upper bound of the rule's occurrences from `dtstart` up to `until`. */
function mostOccurrencesBefore(options: Partial<Options>, dtstart: Date, until: Date): number {
  const interval = Math.max(1, options.interval ?? 1);
  const perDay = occurrencesPerDay(options);
  const shortest: Record<number, [number, number]> = {
    // [the shortest period, the most occurrences in one]
    [RRule.YEARLY]: [365 * DAY_MS, 366 * perDay],
    [RRule.MONTHLY]: [28 * DAY_MS, 31 * perDay],
    [RRule.WEEKLY]: [7 * DAY_MS, 7 * perDay],
    [RRule.DAILY]: [DAY_MS, perDay],
    [RRule.HOURLY]: [HOUR_MS, (sizeOf(options.byminute) ?? 1) * (sizeOf(options.bysecond) ?? 1)],
    [RRule.MINUTELY]: [MINUTE_MS, sizeOf(options.bysecond) ?? 1],
    [RRule.SECONDLY]: [SECOND_MS, 1],
  };
  const [periodMs, most] = shortest[options.freq ?? RRule.DAILY] ?? [DAY_MS, perDay];
  const span = Math.max(0, until.getTime() - dtstart.getTime());
  return (Math.floor(span / (periodMs * interval)) + 2) * most;
}

/** Whether BYMONTH and BYMONTHDAY name only days no month has (the 30th of February …). */
function neverYields(options: Partial<Options>): boolean {
  if (!hasValue(options.bymonth) || !hasValue(options.bymonthday)) return false;
  if (hasValue(options.byweekday) || hasValue(options.byyearday) || hasValue(options.byweekno))
    return false;
  const longest = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
  const months = [options.bymonth].flat() as number[];
  const days = [options.bymonthday].flat() as number[];
  return !months.some((month) =>
    days.some((day) => day !== 0 && Math.abs(day) <= (longest[month - 1] ?? 0)),
  );
}

/**
 * Moves a series' start forward to shortly before `from` without changing which dates it
 * yields there, so a window costs the same for a series begun ten years ago as for one begun
 * last week. The parts rrule would take from the start (the weekday, the day of the month, the
 * month) are written out first; the start moves by whole intervals and keeps its time of day.
 * Rules with COUNT are left alone: their count runs from the real start.
 */
export function fastForward(
  options: Partial<Options>,
  dtstart: Date,
  from: Date,
): { options: Partial<Options>; dtstart: Date } {
  const unchanged = { options, dtstart };
  if (options.count !== undefined && options.count !== null) return unchanged;
  const interval = Math.max(1, options.interval ?? 1);
  const subDaily =
    options.freq === RRule.HOURLY
      ? HOUR_MS
      : options.freq === RRule.MINUTELY
        ? MINUTE_MS
        : options.freq === RRule.SECONDLY
          ? SECOND_MS
          : null;
  if (subDaily !== null) {
    // Whole intervals keep the start's minute and second, which rrule derives from it.
    const step = subDaily * interval;
    const steps = Math.floor((from.getTime() - dtstart.getTime()) / step) - 1;
    if (steps <= 0) return unchanged;
    return { options, dtstart: new Date(dtstart.getTime() + steps * step) };
  }
  if (from.getTime() - dtstart.getTime() < 31 * DAY_MS) return unchanged;
  const derived =
    !hasValue(options.byweekno) &&
    !hasValue(options.byyearday) &&
    !hasValue(options.bymonthday) &&
    !hasValue(options.byweekday);
  const explicit: Partial<Options> = { ...options };
  const time =
    dtstart.getTime() -
    Date.UTC(dtstart.getUTCFullYear(), dtstart.getUTCMonth(), dtstart.getUTCDate());
  const at = (year: number, month: number, day: number) =>
    new Date(Date.UTC(year, month, day) + time);
  switch (options.freq) {
    case RRule.DAILY:
    case RRule.WEEKLY: {
      const step = (options.freq === RRule.DAILY ? 1 : 7) * interval * DAY_MS;
      if (derived && options.freq === RRule.WEEKLY)
        explicit.byweekday = [(dtstart.getUTCDay() + 6) % 7];
      const steps = Math.floor((from.getTime() - dtstart.getTime()) / step) - 1;
      if (steps <= 0) return unchanged;
      return { options: explicit, dtstart: new Date(dtstart.getTime() + steps * step) };
    }
    case RRule.MONTHLY: {
      if (derived) explicit.bymonthday = [dtstart.getUTCDate()];
      const months =
        (from.getUTCFullYear() - dtstart.getUTCFullYear()) * 12 +
        from.getUTCMonth() -
        dtstart.getUTCMonth();
      const steps = Math.floor(months / interval) - 1;
      if (steps <= 0) return unchanged;
      return {
        options: explicit,
        dtstart: at(dtstart.getUTCFullYear(), dtstart.getUTCMonth() + steps * interval, 1),
      };
    }
    case RRule.YEARLY: {
      if (derived) {
        explicit.bymonth = hasValue(options.bymonth)
          ? options.bymonth
          : [dtstart.getUTCMonth() + 1];
        explicit.bymonthday = [dtstart.getUTCDate()];
      }
      const steps = Math.floor((from.getUTCFullYear() - dtstart.getUTCFullYear()) / interval) - 1;
      if (steps <= 0) return unchanged;
      return { options: explicit, dtstart: at(dtstart.getUTCFullYear() + steps * interval, 0, 1) };
    }
    default:
      return unchanged;
  }
}

const hasValue = (value: unknown) =>
  value !== undefined && value !== null && (!Array.isArray(value) || value.length > 0);

const hasSetPositions = (options: Partial<Options>) =>
  options.bysetpos !== undefined &&
  options.bysetpos !== null &&
  (!Array.isArray(options.bysetpos) || options.bysetpos.length > 0);

/** The period (of the rule's frequency) that holds a floating date: [start, end). */
function periodOf(options: Partial<Options>, date: Date): [Date, Date] | null {
  const y = date.getUTCFullYear();
  const m = date.getUTCMonth();
  const d = date.getUTCDate();
  switch (options.freq) {
    case RRule.YEARLY:
      return [new Date(Date.UTC(y, 0, 1)), new Date(Date.UTC(y + 1, 0, 1))];
    case RRule.MONTHLY:
      return [new Date(Date.UTC(y, m, 1)), new Date(Date.UTC(y, m + 1, 1))];
    case RRule.WEEKLY: {
      // rrule numbers weekdays from Monday = 0; getUTCDay from Sunday = 0.
      const weekStart = typeof options.wkst === "number" ? options.wkst : 0;
      const back = (date.getUTCDay() + 6 - weekStart + 7) % 7;
      return [new Date(Date.UTC(y, m, d - back)), new Date(Date.UTC(y, m, d - back + 7))];
    }
    case RRule.DAILY:
      return [new Date(Date.UTC(y, m, d)), new Date(Date.UTC(y, m, d + 1))];
    default:
      return null;
  }
}

/**
 * Whether a date rrule emitted for a BYSETPOS rule really holds one of the positions: rrule
 * emits a wrong date for a negative position beyond the size of the period's set.
 */
function holdsSetPosition(options: Partial<Options>, dtstart: Date, date: Date): boolean {
  const period = periodOf(options, date);
  if (period === null) return true;
  const [start, end] = period;
  const whole = new RRule({
    ...options,
    bysetpos: null,
    count: null,
    until: null,
    interval: 1,
    byhour: options.byhour ?? dtstart.getUTCHours(),
    byminute: options.byminute ?? dtstart.getUTCMinutes(),
    bysecond: options.bysecond ?? dtstart.getUTCSeconds(),
    dtstart: start,
    tzid: null,
  });
  const set = whole.between(start, new Date(end.getTime() - 1), true);
  const positions = Array.isArray(options.bysetpos)
    ? options.bysetpos
    : [options.bysetpos as number];
  return positions.some((position) => {
    const index = position > 0 ? position - 1 : set.length + position;
    return set[index]?.getTime() === date.getTime();
  });
}

/** The rule's dates (COUNT included) before the floating date `limit`. */
export function countBefore(options: Partial<Options>, dtstart: Date, limit: Date): number {
  const count = options.count ?? Number.POSITIVE_INFINITY;
  const uniform = uniformPeriod(options);
  let skipped = 0;
  let start = dtstart;
  if (uniform !== null) {
    const periods = Math.floor((limit.getTime() - dtstart.getTime()) / uniform.periodMs) - 1;
    if (periods > 0) {
      skipped = periods * uniform.perPeriod;
      start = new Date(dtstart.getTime() + periods * uniform.periodMs);
    }
  }
  if (skipped >= count) return count;
  let walked = 0;
  walkFromStart({ ...options, count: null }, start, (date) => {
    if (date >= limit || skipped + walked >= count) return false;
    walked += 1;
    if (walked > maxWalkedOccurrences) throw new RuleTooDenseError();
    return true;
  });
  return skipped + walked;
}

/** A rule whose occurrences are too many to count from its start. */
export class RuleTooDenseError extends Error {
  constructor() {
    super("The series repeats too often to be split");
  }
}

/**
 * Calls `visit` with each of the series' floating dates from its start, in order, until it
 * answers false. Only for walks bounded by COUNT or by the caller.
 */
export function walkFromStart(
  options: Partial<Options>,
  dtstart: Date,
  visit: (floating: Date) => boolean,
): void {
  new RRule({ ...options, dtstart, tzid: null }).all((date) => visit(date));
}
