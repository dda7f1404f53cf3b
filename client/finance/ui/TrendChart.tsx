import { MonthTrendChart } from "@shell/charts/MonthTrendChart";
import { t } from "@shell/i18n/translate";
import { formatMoney, minorToMajor } from "../money";
import type { MonthTotals } from "../reports";

/** Income and expense bars per month and the balance as a line with dots, in major units. */
export function TrendChart({ rows, currency }: { rows: readonly MonthTotals[]; currency: string }) {
  const figure = (minor: number) => ({
    value: minorToMajor(minor, currency),
    text: formatMoney(minor, currency),
  });
  return (
    <MonthTrendChart
      label={t("finance.dynamics.chartLabel")}
      series={[t("finance.income"), t("finance.expense"), t("finance.balance")]}
      rows={rows.map((row) => ({
        month: row.month,
        bars: [figure(row.income), figure(row.expense)],
        line: figure(row.balance),
      }))}
    />
  );
}
