import { clsx } from "clsx";
import { formatMoney } from "@finance/money";
import { MonthSwitcher } from "@shell/ui/MonthSwitcher";
import { t } from "@shell/i18n/translate";
import { SectionCard } from "@shell/ui/Card";
import { DataTable } from "@shell/ui/DataTable";
import { type BusinessRow, combinedView } from "../combined";
import type { Business } from "../model";
import { useCombinedData, useMainCurrency } from "../useBusinessQueries";
import styles from "./Business.module.css";
import { businessLabel } from "./businessLabel";
import { FigureCards } from "./FigureCards";
import { TrendCard } from "./TrendCard";
import { ReadFailure } from "@shell/ui/ReadFailure";

/** Every business in the main currency: the month's cards, one row per business, the trend. */
export function CombinedView({
  businesses,
  month,
  onMonthChange,
}: {
  businesses: readonly Business[];
  month: string;
  onMonthChange: (month: string) => void;
}) {
  const main = useMainCurrency();
  const data = useCombinedData(month);
  if (data.isPending) return <p className={styles.status}>{t("common.loading")}</p>;
  if (data.isError) return <ReadFailure error={data.error} onRetry={data.refetch} />;
  const view = combinedView(businesses, data.data.records, month, main, data.data.rates);
  const money = (minor: number) => formatMoney(minor, main);
  return (
    <div className={styles.stack}>
      <MonthSwitcher month={month} onChange={onMonthChange} />
      <p className={styles.hint} data-testid="business-combined-hint">
        {t("business.combinedHint")} ({main})
        {view.missingRate > 0 ? ` · ${t("business.noRate")}` : ""}
      </p>
      <FigureCards summary={view.summary} currency={main} />
      <SectionCard title={t("business.combinedTitle", { currency: main })}>
        <DataTable<BusinessRow>
          caption={t("business.combinedTitle", { currency: main })}
          rowKey={(row) => row.business.id}
          rows={view.rows}
          columns={[
            {
              key: "name",
              header: t("business.business"),
              cell: (row) => businessLabel(row.business),
            },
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
              cell: (row) => (
                <span className={clsx(row.profit < 0 && styles.negative)}>{money(row.profit)}</span>
              ),
            },
          ]}
        />
      </SectionCard>
      <TrendCard series={view.series} currency={main} />
    </div>
  );
}
