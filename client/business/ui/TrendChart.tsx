import { formatMoney, minorToMajor } from "@finance/money";
import { MonthTrendChart } from "@shell/charts/MonthTrendChart";
import { t } from "@shell/i18n/translate";
import type { MonthSummary } from "../figures";

/** Revenue and cost bars per month and profit as a line with dots, in major units. */
export function TrendChart({
  rows,
  currency,
}: {
  rows: readonly MonthSummary[];
  currency: string;
}) {
  const figure = (minor: number) => ({
    value: minorToMajor(minor, currency),
    text: formatMoney(minor, currency),
  });
  return (
    <MonthTrendChart
      label={t("business.chartLabel")}
      series={[t("business.revenue"), t("business.cost"), t("business.profit")]}
      rows={rows.map((row) => ({
        month: row.month,
        bars: [figure(row.revenue), figure(row.cost)],
        line: figure(row.profit),
      }))}
    />
  );
}
