import { type Options, RRule } from "rrule";

/**
 * The dates of rules that repeat on the clock alone — secondly, minutely and hourly rules (also
 * filtered by hour, minute or second) and daily ones at given
 * hours, minutes or seconds, with no day, month or position part — worked out
 * by arithmetic: rrule steps through such a rule one candidate at a time, tens of microseconds
 * each, and a dense one would take most of a frame for a single window.
 *
 * Invariants:
 * - The answer is rrule's `between(from, to, true)` for the same options and start, cut at the
 *   caps below (the tests compare both over random rules); any other rule answers null.
 * - Dates are floating, as everywhere in recurrence. Each period of INTERVAL units from the
 *   start's unit (second, minute, hour, day) yields the same offsets: the BY values of the parts
 *   finer than the frequency, or the start's own. Nothing before the start or after UNTIL; COUNT
 *   counts from the start, by arithmetic.
 * - At most `cap` dates from `countFrom` on, and at most `maxEmitted` in all.
 */

const units: Partial<Record<number, number>> = {
  [RRule.SECONDLY]: 1000,
  [RRule.MINUTELY]: 60_000,
  [RRule.HOURLY]: 3_600_000,
  [RRule.DAILY]: 86_400_000,
};

const isSet = (value: unknown) =>
  value !== undefined && value !== null && (!Array.isArray(value) || value.length > 0);

/** A BY list's values within [0, limit], or null when the part is not set. */
function values(value: unknown, limit: number): number[] | null {
  if (!isSet(value)) return null;
  return [value]
    .flat()
    .filter(
      (v): v is number => typeof v === "number" && Number.isInteger(v) && v >= 0 && v <= limit,
    );
}

const DAY_MS = 86_400_000;

const gcd = (a: number, b: number): number => (b === 0 ? a : gcd(b, a % b));

/**
 * The period of a clock rule and the offsets within it at which it yields, ascending, or null
 * when the rule is not one. A sub-daily rule filtered by hour, minute or second repeats once its
 * steps and the days realign (every day when its interval divides a day, else after a few days).
 */
function clockPattern(
  options: Partial<Options>,
  dtstart: Date,
): { unit: number; period: number; offsets: number[] } | null {
  const calendarParts = [
    options.bysetpos,
    options.bymonth,
    options.bymonthday,
    options.bynmonthday,
    options.byyearday,
    options.byweekno,
    options.byweekday,
    options.bynweekday,
    options.byeaster,
  ];
  if (calendarParts.some(isSet)) return null;
  const freq = options.freq;
  const unit = units[freq ?? -1];
  if (unit === undefined) return null;
  const interval = Math.max(1, options.interval ?? 1);
  const hours = values(options.byhour, 23);
  const minutes = values(options.byminute, 59);
  const seconds = values(options.bysecond, 59);
  const [h0, m0, s0] = [dtstart.getUTCHours(), dtstart.getUTCMinutes(), dtstart.getUTCSeconds()];
  const ms = (h: number, m: number, s: number) => ((h * 60 + m) * 60 + s) * 1000;
  const sorted = (list: Iterable<number>) => [...new Set(list)].sort((a, b) => a - b);
  if (freq === RRule.DAILY) {
    // A daily rule at the start's time alone is a simple rule (simpleRules.ts).
    if (hours === null && minutes === null && seconds === null) return null;
    const offsets: number[] = [];
    for (const h of hours ?? [h0])
      for (const m of minutes ?? [m0]) for (const s of seconds ?? [s0]) offsets.push(ms(h, m, s));
    return { unit, period: unit * interval, offsets: sorted(offsets) };
  }
  // Sub-daily: the parts finer than the frequency expand each period, the others filter.
  const expandMinutes = freq === RRule.HOURLY ? (minutes ?? [m0]) : [0];
  const expandSeconds = freq === RRule.SECONDLY ? [0] : (seconds ?? [s0]);
  const within = expandMinutes.flatMap((m) => expandSeconds.map((s) => ms(0, m, s)));
  const filtered =
    hours !== null ||
    (freq !== RRule.HOURLY && minutes !== null) ||
    (freq === RRule.SECONDLY && seconds !== null);
  if (!filtered) return { unit, period: unit * interval, offsets: sorted(within) };
  // The filters are by time of day: the pattern repeats once the step's grid and the day realign.
  const step = unit * interval;
  const period = (step / gcd(step, DAY_MS)) * DAY_MS;
  const startUnit = Math.floor(ms(h0, m0, s0) / unit) * unit;
  const offsets: number[] = [];
  for (let k = 0; k * step < period; k++) {
    const offset = (startUnit + k * step) % period;
    const at = offset % DAY_MS;
    if (hours !== null && !hours.includes(Math.floor(at / 3_600_000))) continue;
    if (
      freq !== RRule.HOURLY &&
      minutes !== null &&
      !minutes.includes(Math.floor(at / 60_000) % 60)
    )
      continue;
    if (
      freq === RRule.SECONDLY &&
      seconds !== null &&
      !seconds.includes(Math.floor(at / 1000) % 60)
    )
      continue;
    for (const extra of within) offsets.push(offset + extra);
  }
  return { unit: DAY_MS, period, offsets: sorted(offsets) };
}

export function clockRuleDates(
  options: Partial<Options>,
  dtstart: Date,
  from: Date,
  to: Date,
  countFrom: Date,
  cap: number,
  maxEmitted: number,
): Date[] | null {
  const pattern = clockPattern(options, dtstart);
  if (pattern === null) return null;
  const { unit, period, offsets } = pattern;
  const start = dtstart.getTime();
  const base = start - (((start % unit) + unit) % unit);
  const perPeriod = offsets.length;
  const beforeStart = offsets.filter((offset) => base + offset < start).length;
  const count = options.count ?? Number.POSITIVE_INFINITY;
  const last = Math.min(to.getTime(), options.until ? options.until.getTime() : Infinity);
  const first = from.getTime();
  const dates: Date[] = [];
  let counted = 0;
  for (
    let j = Math.max(0, Math.floor((first - base - unit) / period));
    base + j * period <= last;
    j++
  ) {
    for (let i = 0; i < perPeriod; i++) {
      const at = base + j * period + (offsets[i] as number);
      if (at < start) continue;
      if (at > last) return dates;
      // The occurrence's number in the series: the first period lacks those before the start.
      if (j * perPeriod + i - beforeStart >= count) return dates;
      if (at < first) continue;
      dates.push(new Date(at));
      if (at >= countFrom.getTime()) counted += 1;
      if (counted >= cap || dates.length >= maxEmitted) return dates;
    }
  }
  return dates;
}
