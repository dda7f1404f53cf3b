import { shiftMonth } from "@data/days";
import { addExactly, convert, type MoneyItem, type RateTable, totals, type Totals } from "./rates";

/**
 * Aggregations of the ledger in minor units of the main currency. Each item converts at its own
 * date; an item without a rate is left out of every sum (totals count them in `missingFx`).
 */

export interface CategoryItem extends MoneyItem {
  category_id: string;
}

export interface CategoryShare {
  category_id: string;
  amount: number;
  share: number;
}

export function byCategory(
  items: readonly CategoryItem[],
  kind: "income" | "expense",
  main: string,
  rates: RateTable,
  group?: (categoryId: string) => string,
): CategoryShare[] {
  const sums = new Map<string, number>();
  for (const item of items) {
    if (item.kind !== kind) continue;
    const value = convert(item.amount_minor, item.currency, main, item.date, rates);
    if (value === null) continue;
    const key = group ? group(item.category_id) : item.category_id;
    const next = addExactly(sums.get(key) ?? 0, value);
    // Left out like in the totals, which count it.
    if (next !== null) sums.set(key, next);
  }
  let all = 0;
  // Only shares come from this sum, so a rounded one does no harm.
  for (const amount of sums.values()) all += amount;
  return [...sums]
    .map(([category_id, amount]) => ({ category_id, amount, share: all === 0 ? 0 : amount / all }))
    .sort((a, b) => b.amount - a.amount);
}

export interface MonthTotals extends Totals {
  month: string;
}

export function monthlyTotals(
  items: readonly MoneyItem[],
  months: readonly string[],
  main: string,
  rates: RateTable,
): MonthTotals[] {
  const byMonth = new Map<string, MoneyItem[]>(months.map((m) => [m, []]));
  for (const item of items) byMonth.get(item.date.slice(0, 7))?.push(item);
  return months.map((month) => ({ month, ...totals(byMonth.get(month) ?? [], main, rates) }));
}

/** The `n` months ending with `month`, oldest first. */
export function lastMonths(month: string, n: number): string[] {
  const months: string[] = [];
  for (let back = n - 1; back >= 0; back -= 1) {
    months.push(shiftMonth(month, -back));
  }
  return months;
}

/** The grouping of the report: a subcategory counts under its parent. */
export function parentGroup(
  categories: readonly { id: string; parent_id: string | null }[],
): (id: string) => string {
  const parentOf = new Map(categories.map((c) => [c.id, c.parent_id]));
  return (id) => parentOf.get(id) ?? id;
}

export interface ReportRow extends CategoryShare {
  /** Whole-percent change against the previous month; null when there was nothing before. */
  change: number | null;
}

export interface MonthReport {
  totals: Totals;
  expenses: ReportRow[];
  income: CategoryShare[];
}

/** The monthly report of `month` from the transactions of that month and the one before. */
export function monthReport(
  month: string,
  items: readonly CategoryItem[],
  categories: readonly { id: string; parent_id: string | null }[],
  main: string,
  rates: RateTable,
): MonthReport {
  const group = parentGroup(categories);
  const previousMonth = shiftMonth(month, -1);
  const current = items.filter((item) => item.date.startsWith(month));
  const previous = items.filter((item) => item.date.startsWith(previousMonth));
  const before = new Map(
    byCategory(previous, "expense", main, rates, group).map((row) => [row.category_id, row.amount]),
  );
  const expenses = byCategory(current, "expense", main, rates, group).map((row) => ({
    ...row,
    change: changeAgainst(row.amount, before.get(row.category_id)),
  }));
  return {
    totals: totals(current, main, rates),
    expenses,
    income: byCategory(current, "income", main, rates, group),
  };
}

/** (current − previous) ÷ previous as a whole percentage; null without a previous amount. */
export function changeAgainst(current: number, previous: number | undefined): number | null {
  if (!previous) return null;
  return Math.round(((current - previous) / previous) * 100);
}

/** "+50 %", "−20 %", "—". */
export function formatChange(change: number | null): string {
  if (change === null) return "—";
  if (change > 0) return `+${change}\u00a0%`;
  if (change < 0) return `\u2212${Math.abs(change)}\u00a0%`;
  return "0\u00a0%";
}

/** The seven largest groups and one "other" slice holding the rest when there are more. */
export function ringSlices<R extends { amount: number }>(
  rows: readonly R[],
  limit = 7,
): { rows: R[]; other: number | null } {
  if (rows.length <= limit) return { rows: [...rows], other: null };
  return {
    rows: rows.slice(0, limit),
    other: rows.slice(limit).reduce((sum, row) => addExactly(sum, row.amount) ?? sum, 0),
  };
}
