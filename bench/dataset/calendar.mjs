// Calendar arithmetic for the generator: a day is a whole number of days since 1970-01-01
// (UTC), which turns ranges and spreads into integer maths; texts only at the edges.
const DAY_MS = 86_400_000;

export const dayOf = (text) => Math.floor(Date.parse(`${text}T00:00:00Z`) / DAY_MS);
export const dateText = (day) => new Date(day * DAY_MS).toISOString().slice(0, 10);

/** An ISO 8601 UTC timestamp with milliseconds, at `minutes` past midnight of `day`. */
export const timestamp = (day, minutes = 0) => new Date(day * DAY_MS + minutes * 60_000).toISOString();

/** Milliseconds since the epoch for `day` at `minutes` past midnight (identifier clocks). */
export const epochMs = (day, minutes = 0) => day * DAY_MS + minutes * 60_000;

export function monthStart(year, month /* 0-11, may overflow */) {
  return Math.floor(Date.UTC(year, month, 1) / DAY_MS);
}

/** Year and zero-based month of a day. */
export function yearMonth(day) {
  const d = new Date(day * DAY_MS);
  return { year: d.getUTCFullYear(), month: d.getUTCMonth() };
}

/** Adds whole years keeping month and day; 29 February becomes 28 February in other years. */
export function addYears(day, years) {
  const d = new Date(day * DAY_MS);
  const year = d.getUTCFullYear() + years;
  const month = d.getUTCMonth();
  const last = new Date(Date.UTC(year, month + 1, 0)).getUTCDate();
  return Math.floor(Date.UTC(year, month, Math.min(d.getUTCDate(), last)) / DAY_MS);
}

/**
 * The ten years that end with the month of `today`: 120 months, 40 or 41 quarters and 10 or
 * 11 calendar years touched. Every period is [start, end] in days, `end` included.
 */
export function tenYears(todayText, years = 10) {
  const today = dayOf(todayText);
  const { year, month } = yearMonth(today);
  const firstMonth = { year, month: month - (years * 12 - 1) };
  const months = [];
  for (let i = 0; i < years * 12; i += 1) {
    const start = monthStart(firstMonth.year, firstMonth.month + i);
    months.push({ start, end: monthStart(firstMonth.year, firstMonth.month + i + 1) - 1 });
  }
  const first = months[0].start;
  const quarters = [];
  const calendarYears = [];
  const { year: y0, month: m0 } = yearMonth(first);
  for (let q = Math.floor(m0 / 3) * 3; ; q += 3) {
    const start = monthStart(y0, q);
    if (start > today) break;
    quarters.push({ start, end: monthStart(y0, q + 3) - 1 });
  }
  for (let y = y0; y <= year; y += 1) {
    calendarYears.push({ start: monthStart(y, 0), end: monthStart(y + 1, 0) - 1 });
  }
  return { today, first, months, quarters, years: calendarYears };
}
