import { useState } from "react";
import { firstDayOfMonth, lastDayOfMonth, shiftMonth } from "@data/days";
import { t } from "@shell/i18n/translate";
import { SectionCard } from "@shell/ui/Card";
import { DataTable } from "@shell/ui/DataTable";
import { categoryName } from "../categoryChoices";
import type { FinanceBase } from "../loadFinance";
import { formatMoney } from "../money";
import {
  type CategoryShare,
  formatChange,
  monthReport,
  type ReportRow,
  ringSlices,
} from "../reports";
import { useToday, useTransactionsBetween } from "../useFinanceQueries";
import { type ChartMode, ChartToggle } from "@shell/charts/ChartToggle";
import styles from "./Finance.module.css";
import { MonthSwitcher } from "@shell/ui/MonthSwitcher";
import { RingChart } from "./RingChart";
import { TotalsCards } from "./TotalsCards";
import { ReadFailure } from "@shell/ui/ReadFailure";

const percent = (share: number) => `${Math.round(share * 100)}\u00a0%`;

export function ReportTab({ base }: { base: FinanceBase }) {
  const today = useToday();
  const [month, setMonth] = useState(today.slice(0, 7));
  const [mode, setMode] = useState<ChartMode>("chart");
  const items = useTransactionsBetween(
    firstDayOfMonth(shiftMonth(month, -1)),
    lastDayOfMonth(month),
  );
  const report = monthReport(month, items.data ?? [], base.categories, base.main, base.rates);
  const byId = new Map(base.categories.map((c) => [c.id, c]));
  const nameOf = (id: string) => categoryName(byId.get(id));

  const amountColumns = [
    {
      key: "category",
      header: t("finance.category"),
      cell: (row: CategoryShare) => nameOf(row.category_id),
    },
    {
      key: "amount",
      header: t("finance.amount"),
      align: "right" as const,
      cell: (row: CategoryShare) => formatMoney(row.amount, base.main),
    },
    {
      key: "share",
      header: t("finance.report.share"),
      align: "right" as const,
      cell: (row: CategoryShare) => percent(row.share),
    },
  ];
  const expenseTable = (
    <DataTable<ReportRow>
      caption={t("finance.report.byCategory")}
      rowKey={(row) => row.category_id}
      rows={report.expenses}
      columns={[
        ...amountColumns,
        {
          key: "change",
          header: t("finance.report.vsPrev"),
          align: "right",
          cell: (row) => formatChange(row.change),
        },
      ]}
    />
  );
  const { rows: top, other } = ringSlices(report.expenses);
  const slices = top.map((row, index) => ({
    key: row.category_id,
    label: nameOf(row.category_id),
    amount: row.amount,
    color: `var(--series-${index + 1})`,
  }));
  if (other !== null) {
    slices.push({
      key: "other",
      label: t("finance.report.other"),
      amount: other,
      color: "var(--series-other)",
    });
  }

  return (
    <div className={styles.stack}>
      <MonthSwitcher month={month} onChange={setMonth} />
      {items.isError ? <ReadFailure error={items.error} onRetry={items.refetch} /> : null}
      <TotalsCards totals={report.totals} main={base.main} />
      <SectionCard
        title={t("finance.report.byCategory")}
        action={<ChartToggle value={mode} onChange={setMode} />}
      >
        {report.expenses.length === 0 ? (
          <p className={styles.hint}>{t("finance.report.noData")}</p>
        ) : mode === "chart" ? (
          <div className={styles.side}>
            <RingChart slices={slices} currency={base.main} />
            {expenseTable}
          </div>
        ) : (
          expenseTable
        )}
      </SectionCard>
      <SectionCard title={t("finance.report.bySource")}>
        {report.income.length === 0 ? (
          <p className={styles.hint}>{t("finance.report.noData")}</p>
        ) : (
          <DataTable<CategoryShare>
            caption={t("finance.report.bySource")}
            rowKey={(row) => row.category_id}
            rows={report.income}
            columns={amountColumns}
          />
        )}
      </SectionCard>
    </div>
  );
}
