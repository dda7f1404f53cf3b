import { RRule, type Options } from "rrule";
import { Temporal } from "temporal-polyfill";
import { wallDateOf, zoneOffsetAt } from "@data/zoneOffset";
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
 * - Sub-daily rules (hourly, minutely, secondly) are capped at `maxOccurrencesPerWindow` results
 *   per expansion, so one such rule cannot stall a screen.
 */

export const maxOccurrencesPerWindow = 500;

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

const isSubDaily = (options: Partial<Options>) =>
  options.freq === RRule.HOURLY ||
  options.freq === RRule.MINUTELY ||
  options.freq === RRule.SECONDLY;

/** The rule's floating dates between `from` and `to`, both included. */
export function floatingBetween(
  options: Partial<Options>,
  dtstart: Date,
  from: Date,
  to: Date,
): Date[] {
  // A series that ended before the window has nothing in it.
  if (options.until && options.until < from) return [];
  const simple = simpleRuleDates(options, dtstart, from, to, maxOccurrencesPerWindow);
  if (simple !== null) return simple;
  const forward = fastForward(options, dtstart, from);
  const rule = new RRule({ ...forward.options, dtstart: forward.dtstart, tzid: null });
  const cap = maxOccurrencesPerWindow;
  const dates = rule.between(from, to, true, (_date, index) => index < cap);
  if (isSubDaily(options)) return dates.slice(0, cap);
  return hasSetPositions(options)
    ? dates.filter((d) => holdsSetPosition(options, dtstart, d))
    : dates;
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
  if (from.getTime() - dtstart.getTime() < 31 * DAY_MS) return unchanged;
  const interval = Math.max(1, options.interval ?? 1);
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

/**
 * Calls `visit` with each of the series' floating dates from its start, in order, until it
 * answers false. Only for rules with COUNT, whose walk is bounded by the count.
 */
export function walkFromStart(
  options: Partial<Options>,
  dtstart: Date,
  visit: (floating: Date) => boolean,
): void {
  new RRule({ ...options, dtstart, tzid: null }).all((date) => visit(date));
}
