import { useState } from "react";
import { firstDayOfMonth } from "@data/days";
import { formatMonth } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { SectionCard } from "@shell/ui/Card";
import { DataTable } from "@shell/ui/DataTable";
import type { FinanceBase } from "../loadFinance";
import { formatMoney } from "../money";
import { lastMonths, monthlyTotals, type MonthTotals } from "../reports";
import { useToday, useTransactionsBetween } from "../useFinanceQueries";
import { type ChartMode, ChartToggle } from "@shell/charts/ChartToggle";
import styles from "./Finance.module.css";
import { TrendChart } from "./TrendChart";
import { ReadFailure } from "@shell/ui/ReadFailure";

export function TrendsTab({ base }: { base: FinanceBase }) {
  const today = useToday();
  const [mode, setMode] = useState<ChartMode>("chart");
  const months = lastMonths(today.slice(0, 7), 12);
  const items = useTransactionsBetween(
    firstDayOfMonth(months[0] ?? today.slice(0, 7)),
    `${months[months.length - 1] ?? today.slice(0, 7)}-31`,
  );
  const rows = monthlyTotals(items.data ?? [], months, base.main, base.rates);
  const money = (minor: number) => formatMoney(minor, base.main);
  return (
    <SectionCard
      title={`${t("finance.dynamics.title")} · ${base.main}`}
      action={<ChartToggle value={mode} onChange={setMode} />}
    >
      {items.isPending ? (
        <p className={styles.status}>{t("common.loading")}</p>
      ) : items.isError ? (
        <ReadFailure error={items.error} onRetry={items.refetch} />
      ) : mode === "chart" ? (
        <TrendChart rows={rows} currency={base.main} />
      ) : (
        <DataTable<MonthTotals>
          caption={t("finance.dynamics.title")}
          rowKey={(row) => row.month}
          rows={[...rows].reverse()}
          columns={[
            {
              key: "month",
              header: t("finance.dynamics.month"),
              cell: (row) => formatMonth(row.month),
            },
            {
              key: "income",
              header: t("finance.income"),
              align: "right",
              cell: (row) => money(row.income),
            },
            {
              key: "expense",
              header: t("finance.expense"),
              align: "right",
              cell: (row) => money(row.expense),
            },
            {
              key: "balance",
              header: t("finance.balance"),
              align: "right",
              cell: (row) => money(row.balance),
            },
          ]}
        />
      )}
    </SectionCard>
  );
}
