// Loaded into the host's page by report.mjs: the real finance repository over the real bridge,
// and the same aggregation the Report and Trends tabs run.
import { createDbAdapter } from "@data/adapter";
import { invoke } from "@data/bridge/invoke";
import { createFinanceRepository } from "@finance/financeRepository";
import { RateTable } from "@finance/rates";
import { lastMonths, monthlyTotals, monthReport, shiftMonth } from "@finance/reports";

const finance = createFinanceRepository(createDbAdapter(invoke));

async function measure(month: string, main: string) {
  const start = performance.now();
  const [rates, categories] = await Promise.all([finance.fxTable(), finance.listCategories(true)]);
  const loaded = performance.now();

  const reportStart = performance.now();
  const items = await finance.listTransactions({
    from: `${shiftMonth(month, -1)}-01`,
    to: `${month}-31`,
  });
  const report = monthReport(month, items, categories, main, rates);
  const reportDone = performance.now();

  const trendStart = performance.now();
  const months = lastMonths(month, 12);
  const span = await finance.listTransactions({ from: `${months[0]}-01`, to: `${month}-31` });
  const trend = monthlyTotals(span, months, main, rates);
  const trendDone = performance.now();
  return {
    rates: loaded - start,
    report: reportDone - reportStart,
    trend: trendDone - trendStart,
    reportRows: items.length,
    trendRows: span.length,
    missing: report.totals.missingFx + trend.reduce((sum, row) => sum + row.missingFx, 0),
  };
}

/** Lookups per second of `usdRate` over the cached table, at dates spread over ten years. */
async function usdRateSpeed(lookups: number) {
  const table: RateTable = await finance.fxTable();
  const dates: string[] = [];
  for (let i = 0; i < 4096; i += 1) {
    const day = new Date(Date.UTC(2017, 0, 1) + ((i * 7919) % 3650) * 86_400_000);
    dates.push(day.toISOString().slice(0, 10));
  }
  const quotes = ["RUB", "EUR", "BYN", "PLN"];
  let sink = 0;
  const start = performance.now();
  for (let i = 0; i < lookups; i += 1) {
    sink += table.usdRate(quotes[i & 3] as string, dates[i & 4095] as string) ?? 0;
  }
  const seconds = (performance.now() - start) / 1000;
  return { perSecond: lookups / seconds, sink };
}

Object.assign(window, { __financeBench: measure, __usdRateBench: usdRateSpeed });
