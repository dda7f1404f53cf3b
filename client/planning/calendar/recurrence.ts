import { RRule, type Options } from "rrule";
import { Temporal } from "temporal-polyfill";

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

/** The rule's options for rrule, or null when the rule cannot be read. */
export function parseRule(rule: string | null): Partial<Options> | null {
  if (rule === null || rule.trim() === "") return null;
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

export interface WallClock {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
}

export const floatingDate = (w: WallClock) =>
  new Date(Date.UTC(w.year, w.month - 1, w.day, w.hour, w.minute, w.second));

export function wallClockOfInstant(epochMs: number, timeZone: string): WallClock {
  const z = Temporal.Instant.fromEpochMilliseconds(epochMs).toZonedDateTimeISO(timeZone);
  return {
    year: z.year,
    month: z.month,
    day: z.day,
    hour: z.hour,
    minute: z.minute,
    second: z.second,
  };
}

/** The floating date holding `epochMs`'s wall-clock time in `timeZone`. */
export const floatingOfInstant = (epochMs: number, timeZone: string) =>
  floatingDate(wallClockOfInstant(epochMs, timeZone));

/** The instant of a floating date's wall-clock time in `timeZone`. */
export function instantOfFloating(floating: Date, timeZone: string): number {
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
  const rule = new RRule({ ...options, dtstart, tzid: null });
  const cap = maxOccurrencesPerWindow;
  const dates = rule.between(from, to, true, (_date, index) => index < cap);
  if (isSubDaily(options)) return dates.slice(0, cap);
  return hasSetPositions(options)
    ? dates.filter((d) => holdsSetPosition(options, dtstart, d))
    : dates;
}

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
