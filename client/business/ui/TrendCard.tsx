import { useState } from "react";
import { formatMoney } from "@finance/money";
import { type ChartMode, ChartToggle } from "@shell/charts/ChartToggle";
import { formatMonth } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { SectionCard } from "@shell/ui/Card";
import { DataTable } from "@shell/ui/DataTable";
import { formatMargin } from "../display";
import type { MonthSummary } from "../figures";
import { TrendChart } from "./TrendChart";

/** The 12-month card: chart, or a table with the newest month first. */
export function TrendCard({
  series,
  currency,
}: {
  series: readonly MonthSummary[];
  currency: string;
}) {
  const [mode, setMode] = useState<ChartMode>("chart");
  const money = (minor: number) => formatMoney(minor, currency);
  return (
    <SectionCard
      title={`${t("business.chartTitle")} · ${currency}`}
      action={<ChartToggle value={mode} onChange={setMode} />}
    >
      {mode === "chart" ? (
        <TrendChart rows={series} currency={currency} />
      ) : (
        <DataTable<MonthSummary>
          caption={t("business.chartTitle")}
          rowKey={(row) => row.month}
          rows={[...series].reverse()}
          columns={[
            { key: "month", header: t("business.month"), cell: (row) => formatMonth(row.month) },
            {
              key: "revenue",
              header: t("business.revenue"),
              align: "right",
              cell: (row) => money(row.revenue),
            },
            {
              key: "cost",
              header: t("business.cost"),
              align: "right",
              cell: (row) => money(row.cost),
            },
            {
              key: "profit",
              header: t("business.profit"),
              align: "right",
              cell: (row) => money(row.profit),
            },
            {
              key: "margin",
              header: t("business.margin"),
              align: "right",
              cell: (row) => formatMargin(row.margin),
            },
          ]}
        />
      )}
    </SectionCard>
  );
}
