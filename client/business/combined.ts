import { shiftMonth } from "@data/days";
import { convert, type RateTable } from "@finance/rates";
import { monthSeries, type MonthSummary, type RecordFigures } from "./figures";
import type { Business, BusinessRecord } from "./model";

/**
 * All businesses in the main currency. A record converts at the 15th of its month (one rate
 * for a monthly total); a record without a usable rate is left out and counted, never summed
 * at a wrong value. Only the months shown (the twelve ending with the selected one) are
 * converted.
 */

export interface BusinessRow {
  business: Business;
  revenue: number;
  cost: number;
  profit: number;
}

export interface CombinedView {
  /** The selected month over all converted records (its margin from the sums). */
  summary: MonthSummary;
  /** One row per business for the selected month, in the businesses' order. */
  rows: BusinessRow[];
  /** The twelve months ending with the selected one, oldest first. */
  series: MonthSummary[];
  /** Records of the shown months left out for want of a rate. */
  missingRate: number;
}

export function combinedView(
  businesses: readonly Business[],
  records: readonly BusinessRecord[],
  month: string,
  main: string,
  rates: RateTable,
): CombinedView {
  const first = shiftMonth(month, -11);
  const currencyOf = new Map(businesses.map((business) => [business.id, business.currency]));
  const converted: (RecordFigures & { business_id: string })[] = [];
  let missingRate = 0;
  for (const record of records) {
    if (record.month < first || record.month > month) continue;
    const currency = currencyOf.get(record.business_id);
    if (currency === undefined) continue;
    const amount = convert(record.amount_minor, currency, main, `${record.month}-15`, rates);
    if (amount === null) {
      missingRate += 1;
      continue;
    }
    converted.push({ ...record, amount_minor: amount });
  }
  const series = monthSeries(converted, month, 12);
  const summary = series[series.length - 1] as MonthSummary;
  const rows = businesses.map((business) => {
    let revenue = 0;
    let cost = 0;
    for (const record of converted) {
      if (record.business_id !== business.id || record.month !== month) continue;
      if (record.kind === "revenue") revenue += record.amount_minor;
      else cost += record.amount_minor;
    }
    return { business, revenue, cost, profit: revenue - cost };
  });
  return { summary, rows, series, missingRate };
}
