import { addDays, isoWeekStart } from "@data/days";
import { roundHalfUp } from "@data/numbers";
import type { BuiltinActivity, DayKcal } from "./model";

/** What the three health charts draw, computed from plain rows. */

export const WEIGHT_PERIODS = [1, 3, 6, 12] as const;
export type WeightPeriod = (typeof WEIGHT_PERIODS)[number];

/** The first day of a weight period ending today: months × 30.4 days back. */
export function weightPeriodStart(today: string, months: number): string {
  return addDays(today, -Math.round(months * 30.4));
}

export interface WeightPoint {
  date: string;
  kg: number;
  /** Mean of the weighings within the 7 days ending on this one's date, one decimal. */
  avg: number;
}

/** Weighings in ascending date order, each with its 7-day average. */
export function weightSeries(weighings: readonly { date: string; kg: number }[]): WeightPoint[] {
  const points: WeightPoint[] = [];
  let windowStart = 0;
  let sum = 0;
  for (let i = 0; i < weighings.length; i += 1) {
    const current = weighings[i];
    if (!current) continue;
    sum += current.kg;
    const earliest = addDays(current.date, -6);
    while ((weighings[windowStart]?.date ?? "") < earliest) {
      sum -= weighings[windowStart]?.kg ?? 0;
      windowStart += 1;
    }
    points.push({ ...current, avg: roundHalfUp(sum / (i - windowStart + 1), 1) });
  }
  return points;
}

/** The axis of the weight chart: one kilogram of room below and above. */
export function weightDomain(points: readonly WeightPoint[]): [number, number] {
  const values = points.flatMap((p) => [p.kg, p.avg]);
  return [Math.min(...values) - 1, Math.max(...values) + 1];
}

export const KCAL_CHART_DAYS = 30;

/** The 30 days ending today. */
export function kcalChartRange(today: string): { from: string; to: string } {
  return { from: addDays(today, -(KCAL_CHART_DAYS - 1)), to: today };
}

export function hasKcalData(rows: readonly DayKcal[]): boolean {
  return rows.some((row) => row.eaten > 0 || row.burned > 0);
}

export const DISTANCE_WEEKS = 12;

/** Monday of the week holding the day 77 days back, to today. */
export function distanceChartRange(today: string): { from: string; to: string } {
  return { from: isoWeekStart(addDays(today, -77)), to: today };
}

export interface WeekDistance {
  /** The week's Monday. */
  week: string;
  run: number;
  walk: number;
  swim: number;
}

/** Kilometres per week and type (swimming too, metres ÷ 1000), two decimals, every week shown. */
export function distanceByWeek(
  rows: readonly { date: string; type: string; distance_m: number }[],
  today: string,
): WeekDistance[] {
  const { from } = distanceChartRange(today);
  const weeks: WeekDistance[] = [];
  const byWeek = new Map<string, WeekDistance>();
  for (let week = from; week <= today; week = addDays(week, 7)) {
    const row = { week, run: 0, walk: 0, swim: 0 };
    weeks.push(row);
    byWeek.set(week, row);
  }
  for (const row of rows) {
    const week = byWeek.get(isoWeekStart(row.date));
    if (!week || !isBuiltinType(row.type)) continue;
    week[row.type] += row.distance_m / 1000;
  }
  return weeks.map((w) => ({
    week: w.week,
    run: roundHalfUp(w.run, 2),
    walk: roundHalfUp(w.walk, 2),
    swim: roundHalfUp(w.swim, 2),
  }));
}

const isBuiltinType = (type: string): type is BuiltinActivity =>
  type === "run" || type === "walk" || type === "swim";

export const hasDistance = (weeks: readonly WeekDistance[]) =>
  weeks.some((w) => w.run + w.walk + w.swim > 0);
