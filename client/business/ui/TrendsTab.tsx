import { MonthSwitcher } from "@shell/ui/MonthSwitcher";
import { t } from "@shell/i18n/translate";
import { monthSeries } from "../figures";
import { useBusinessData } from "../useBusinessQueries";
import styles from "./Business.module.css";
import type { MonthProps } from "./MonthTab";
import { TrendCard } from "./TrendCard";
import { ReadFailure } from "@shell/ui/ReadFailure";

export function TrendsTab({ business, month, onMonthChange }: MonthProps) {
  const data = useBusinessData(business.id);
  if (data.isPending) return <p className={styles.status}>{t("common.loading")}</p>;
  if (data.isError) return <ReadFailure error={data.error} onRetry={data.refetch} />;
  return (
    <div className={styles.stack}>
      <MonthSwitcher month={month} onChange={onMonthChange} />
      <TrendCard series={monthSeries(data.data.records, month)} currency={business.currency} />
    </div>
  );
}
