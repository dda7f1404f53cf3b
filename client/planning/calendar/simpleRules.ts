import { type Options, RRule, type Weekday } from "rrule";

/**
 * The dates of the commonest rules, worked out directly: daily and weekly series with an
 * interval and weekdays, monthly ones on days of the month or on the n-th weekday, yearly ones on
 * dates, all with an end date. rrule builds year tables for every rule it expands, which costs
 * tens of microseconds a series; a reminder pass or a busy week expands hundreds of them.
 *
 * Invariants:
 * - The answer is exactly rrule's `between(from, to, true)` for the same options and start (the
 *   tests compare both over thousands of random rules and windows); any rule outside the shapes
 *   below answers null and goes to rrule.
 * - Dates are floating, as everywhere in recurrence: their UTC fields carry the wall clock, and
 *   every date keeps the start's time of day.
 * - DAILY: every INTERVAL-th day from the start, kept when its weekday is in BYDAY (if any).
 * - WEEKLY: weeks begin on WKST (Monday by default) and count from the start's week; every
 *   INTERVAL-th week yields its BYDAY days (the start's weekday by default).
 * - MONTHLY: every INTERVAL-th month from the start's yields its BYMONTHDAY days (negative ones
 *   count from the month's end; days a month lacks are skipped) or its BYDAY weekdays (with an
 *   ordinal, only the n-th from the start or end of the month); by default the start's day.
 * - YEARLY: every INTERVAL-th year from the start's yields the BYMONTHDAY days of its BYMONTH
 *   months; without BYMONTH every month when days are given, else the start's month and day.
 * - Nothing before the start, nothing after UNTIL (inclusive); with COUNT, only the first COUNT
 *   dates from the start, found by walking from the start (cheap next to rrule's walk).
 */

const DAY_MS = 86_400_000;

/** rrule numbers weekdays from Monday = 0; getUTCDay from Sunday = 0. */
const weekdayOf = (date: Date) => (date.getUTCDay() + 6) % 7;

const isSet = (value: unknown) =>
  value !== undefined && value !== null && (!Array.isArray(value) || value.length > 0);

/** BYDAY as plain weekdays, or null when one has an ordinal (first Monday, last Friday …). */
function plainWeekdays(value: Options["byweekday"] | undefined): number[] | null {
  if (!isSet(value)) return [];
  const list = Array.isArray(value) ? value : [value];
  const days: number[] = [];
  for (const entry of list as (number | Weekday | string)[]) {
    if (typeof entry === "number") days.push(entry);
    else if (typeof entry === "object" && (entry.n === undefined || entry.n === null))
      days.push(entry.weekday);
    else return null;
  }
  return days;
}

function weekStartOf(value: Options["wkst"] | undefined): number {
  if (typeof value === "number") return value;
  if (value && typeof value === "object") return value.weekday;
  return 0;
}

/** Whether the fast path knows the rule's shape; any other rule goes to rrule. */
function isSimple(options: Partial<Options>): boolean {
  const always = [
    options.bysetpos,
    options.bynmonthday,
    options.byyearday,
    options.byweekno,
    options.bynweekday,
    options.byhour,
    options.byminute,
    options.bysecond,
    options.byeaster,
  ];
  if (always.some(isSet)) return false;
  switch (options.freq) {
    case RRule.DAILY:
    case RRule.WEEKLY:
      return !isSet(options.bymonth) && !isSet(options.bymonthday);
    case RRule.MONTHLY:
      return !isSet(options.bymonth) && !(isSet(options.bymonthday) && isSet(options.byweekday));
    case RRule.YEARLY:
      return !isSet(options.byweekday);
    default:
      return false;
  }
}

/** BYDAY as weekdays with their ordinal (0 for every such weekday). */
function ordinalWeekdays(value: Options["byweekday"] | undefined): [number, number][] {
  if (!isSet(value)) return [];
  const list = Array.isArray(value) ? value : [value];
  return (list as (number | Weekday)[]).map((entry) =>
    typeof entry === "number" ? [entry, 0] : [entry.weekday, entry.n ?? 0],
  );
}

const daysInMonth = (year: number, month: number) =>
  new Date(Date.UTC(year, month + 1, 0)).getUTCDate();

/** The days of one month a monthly or yearly rule yields, ascending. */
function daysOfMonth(
  year: number,
  month: number,
  monthDays: readonly number[],
  weekdays: readonly [number, number][],
): number[] {
  const length = daysInMonth(year, month);
  const days = new Set<number>();
  for (const day of monthDays) {
    const actual = day > 0 ? day : length + day + 1;
    if (actual >= 1 && actual <= length) days.add(actual);
  }
  if (weekdays.length > 0) {
    const firstWeekday = weekdayOf(new Date(Date.UTC(year, month, 1)));
    for (const [weekday, n] of weekdays) {
      const first = 1 + ((weekday - firstWeekday + 7) % 7);
      if (n === 0) {
        for (let day = first; day <= length; day += 7) days.add(day);
        continue;
      }
      const lastWeekday = (firstWeekday + length - 1) % 7;
      const day =
        n > 0 ? first + (n - 1) * 7 : length - ((lastWeekday - weekday + 7) % 7) + (n + 1) * 7;
      if (day >= 1 && day <= length) days.add(day);
    }
  }
  return [...days].sort((a, b) => a - b);
}

/** Monthly and yearly rules: whole months, from the start's, every INTERVAL-th month or year. */
function monthlyDates(
  options: Partial<Options>,
  dtstart: Date,
  first: number,
  last: number,
  cap: number,
): Date[] {
  const yearly = options.freq === RRule.YEARLY;
  const interval = Math.max(1, options.interval ?? 1);
  const weekdays = ordinalWeekdays(options.byweekday);
  const givenDays = isSet(options.bymonthday) ? [options.bymonthday].flat() : [];
  const monthDays =
    (givenDays as number[]).length > 0 || weekdays.length > 0
      ? (givenDays as number[])
      : [dtstart.getUTCDate()];
  const givenMonths = isSet(options.bymonth) ? ([options.bymonth].flat() as number[]) : [];
  const months = !yearly
    ? null
    : givenMonths.length > 0
      ? [...new Set(givenMonths.map((m) => m - 1))].sort((a, b) => a - b)
      : (givenDays as number[]).length > 0
        ? [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]
        : [dtstart.getUTCMonth()];
  const time =
    dtstart.getTime() -
    Date.UTC(dtstart.getUTCFullYear(), dtstart.getUTCMonth(), dtstart.getUTCDate());
  const startIndex = dtstart.getUTCFullYear() * 12 + dtstart.getUTCMonth();
  const firstDate = new Date(first);
  const firstIndex = firstDate.getUTCFullYear() * 12 + firstDate.getUTCMonth();
  const periodMonths = yearly ? 12 * interval : interval;
  // The period (a month, or a year from January) that can first reach `first`.
  const base = yearly ? dtstart.getUTCFullYear() * 12 : startIndex;
  let period = base + Math.max(0, Math.floor((firstIndex - base) / periodMonths)) * periodMonths;
  const dates: Date[] = [];
  for (; ; period += periodMonths) {
    for (const month of months ?? [0]) {
      const index = period + (months ? month : 0);
      const year = Math.floor(index / 12);
      const monthOfYear = index - year * 12;
      if (Date.UTC(year, monthOfYear, 1) > last) return dates;
      for (const day of daysOfMonth(year, monthOfYear, monthDays, weekdays)) {
        const at = Date.UTC(year, monthOfYear, day) + time;
        if (at < first) continue;
        if (at > last) return dates;
        dates.push(new Date(at));
        if (dates.length >= cap) return dates;
      }
    }
  }
}

/**
 * The rule's floating dates in [from, to] from the start `dtstart`, at most `cap` of them, or
 * null when the rule is not one of the simple shapes.
 */
export function simpleRuleDates(
  options: Partial<Options>,
  dtstart: Date,
  from: Date,
  to: Date,
  cap: number,
): Date[] | null {
  if (!isSimple(options)) return null;
  const monthly = options.freq === RRule.MONTHLY || options.freq === RRule.YEARLY;
  const weekdays = monthly ? [] : plainWeekdays(options.byweekday);
  if (weekdays === null) return null;
  const start = dtstart.getTime();
  const until = options.until ? options.until.getTime() : Number.POSITIVE_INFINITY;
  const last = Math.min(to.getTime(), until);
  const first = Math.max(from.getTime(), start);
  if (first > last) return [];
  const count = options.count ?? null;
  if (count !== null && count <= 0) return [];
  if (count === null) return datesBetween(options, dtstart, weekdays, first, last, cap);
  // A count runs from the series' start: walk from there and keep the window's part.
  return datesBetween(options, dtstart, weekdays, start, last, count)
    .filter((date) => date.getTime() >= first)
    .slice(0, cap);
}

/** The rule's dates in [first, last], at most `cap`; `first` is not before the start. */
function datesBetween(
  options: Partial<Options>,
  dtstart: Date,
  weekdays: readonly number[],
  first: number,
  last: number,
  cap: number,
): Date[] {
  if (options.freq === RRule.MONTHLY || options.freq === RRule.YEARLY) {
    return monthlyDates(options, dtstart, first, last, cap);
  }
  const interval = Math.max(1, options.interval ?? 1);
  const start = dtstart.getTime();
  const dates: Date[] = [];

  if (options.freq === RRule.DAILY) {
    const step = interval * DAY_MS;
    const wanted = weekdays.length > 0 ? new Set(weekdays) : null;
    for (let at = start + Math.ceil((first - start) / step) * step; at <= last; at += step) {
      const date = new Date(at);
      if (wanted && !wanted.has(weekdayOf(date))) continue;
      dates.push(date);
      if (dates.length >= cap) break;
    }
    return dates;
  }

  // Weekly: the days of the week, in the order they fall after the week's first day.
  const weekStart = weekStartOf(options.wkst);
  const offsets = [...new Set(weekdays.length > 0 ? weekdays : [weekdayOf(dtstart)])]
    .map((day) => (day - weekStart + 7) % 7)
    .sort((a, b) => a - b);
  // The start's week begins this many days before it, at the start's time of day.
  const firstWeek = start - ((weekdayOf(dtstart) - weekStart + 7) % 7) * DAY_MS;
  const step = interval * 7 * DAY_MS;
  // The first yielding week that can reach `first`: a week's days all lie within seven days.
  let week = firstWeek + Math.max(0, Math.floor((first - firstWeek - 6 * DAY_MS) / step)) * step;
  for (; week <= last; week += step) {
    for (const offset of offsets) {
      const at = week + offset * DAY_MS;
      if (at < first) continue;
      if (at > last) return dates;
      dates.push(new Date(at));
      if (dates.length >= cap) return dates;
    }
  }
  return dates;
}
