import { shiftMonth } from "@data/days";
import { roundHalfUp } from "@data/numbers";
import type { BusinessRecord } from "./model";

/**
 * A business's derived monthly figures. Everything works on integer minor units of one
 * currency; a percentage is rounded to one decimal only at the end. Records are filtered by
 * their `YYYY-MM` text, so months compare as strings.
 */

export type RecordFigures = Pick<BusinessRecord, "month" | "kind" | "amount_minor" | "category_id">;

export interface MonthSummary {
  month: string;
  revenue: number;
  cost: number;
  profit: number;
  /** Profit ÷ revenue × 100, one decimal; null without revenue. */
  margin: number | null;
  /** Cost sums by category id; costs without a category under the key null. */
  costByCategory: Map<string | null, number>;
}

/** The percentage `part` ÷ `whole` × 100 to one decimal; null when the whole is 0. */
function percentOf(part: number, whole: number): number | null {
  return whole === 0 ? null : roundHalfUp((part / whole) * 100, 1);
}

function summarise(month: string, records: Iterable<RecordFigures>): MonthSummary {
  let revenue = 0;
  let cost = 0;
  const costByCategory = new Map<string | null, number>();
  for (const record of records) {
    if (record.kind === "revenue") {
      revenue += record.amount_minor;
    } else {
      cost += record.amount_minor;
      const key = record.category_id;
      costByCategory.set(key, (costByCategory.get(key) ?? 0) + record.amount_minor);
    }
  }
  const profit = revenue - cost;
  return { month, revenue, cost, profit, margin: percentOf(profit, revenue), costByCategory };
}

export function monthSummary(records: readonly RecordFigures[], month: string): MonthSummary {
  return summarise(
    month,
    records.filter((record) => record.month === month),
  );
}

/** The summaries of the `n` months ending with `end`, oldest first (one pass over the records). */
export function monthSeries(
  records: readonly RecordFigures[],
  end: string,
  n = 12,
): MonthSummary[] {
  const months = Array.from({ length: n }, (_, index) => shiftMonth(end, index - n + 1));
  const byMonth = new Map<string, RecordFigures[]>(months.map((month) => [month, []]));
  for (const record of records) byMonth.get(record.month)?.push(record);
  return months.map((month) => summarise(month, byMonth.get(month) ?? []));
}

/**
 * The change from `previous` to `current` in percent, one decimal; null when previous is 0.
 * Dividing by |previous| keeps the sign meaningful: a loss shrinking from −10 000 to −5 000 is
 * +50 %.
 */
export function changePct(current: number, previous: number): number | null {
  return percentOf(current - previous, Math.abs(previous));
}

export interface RangeTotals {
  revenue: number;
  cost: number;
  profit: number;
}

/** Sums over the records whose month lies within `fromMonth`…`toMonth`, both included. */
export function rangeTotals(
  records: readonly RecordFigures[],
  fromMonth: string,
  toMonth: string,
): RangeTotals {
  let revenue = 0;
  let cost = 0;
  for (const record of records) {
    if (record.month < fromMonth || record.month > toMonth) continue;
    if (record.kind === "revenue") revenue += record.amount_minor;
    else cost += record.amount_minor;
  }
  return { revenue, cost, profit: revenue - cost };
}

export type Figure = "revenue" | "cost" | "profit";
export const FIGURES: readonly Figure[] = ["revenue", "cost", "profit"];

export interface MonthComparison {
  current: MonthSummary;
  vsPrev: Record<Figure, number | null>;
  /** Absent unless the business has a record twelve months earlier. */
  vsYear: Record<Figure, number | null> | null;
}

/** The Month tab's figures for `month` with their changes against m − 1 and m − 12. */
export function compareMonth(records: readonly RecordFigures[], month: string): MonthComparison {
  const current = monthSummary(records, month);
  const prev = monthSummary(records, shiftMonth(month, -1));
  const yearMonth = shiftMonth(month, -12);
  const hasYear = records.some((record) => record.month === yearMonth);
  const year = monthSummary(records, yearMonth);
  const against = (other: MonthSummary) => ({
    revenue: changePct(current.revenue, other.revenue),
    cost: changePct(current.cost, other.cost),
    profit: changePct(current.profit, other.profit),
  });
  return { current, vsPrev: against(prev), vsYear: hasYear ? against(year) : null };
}

export interface CostShare {
  categoryId: string | null;
  amount: number;
  /** Whole percent of the month's costs: the bar's width. */
  percent: number;
}

/** The month's costs by category, largest first. */
export function costShares(summary: MonthSummary): CostShare[] {
  return [...summary.costByCategory.entries()]
    .map(([categoryId, amount]) => ({
      categoryId,
      amount,
      percent: summary.cost === 0 ? 0 : Math.round((amount / summary.cost) * 100),
    }))
    .sort((a, b) => b.amount - a.amount);
}
