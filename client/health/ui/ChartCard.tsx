import { type ReactNode, useState } from "react";
import { t } from "@shell/i18n/translate";
import { SectionCard } from "@shell/ui/Card";
import { SegmentedControl } from "@shell/ui/SegmentedControl";
import styles from "./HealthPage.module.css";

type Mode = "chart" | "table";

/** A chart with its Table/Chart switch; the table lists the same figures, newest first. */
export function ChartCard({
  title,
  controls,
  chart,
  table,
  empty,
  failure,
}: {
  title: string;
  controls?: ReactNode;
  chart: () => ReactNode;
  table: () => ReactNode;
  /** Shown instead of both when there is nothing to draw. */
  empty?: string | null;
  /** A failed read with its Retry, shown instead of everything else. */
  failure?: ReactNode;
}) {
  const [mode, setMode] = useState<Mode>("chart");
  return (
    <SectionCard title={title} className={styles.chartCard}>
      <div className={styles.chartControls}>
        {controls ?? <span />}
        <SegmentedControl<Mode>
          label={`${title}: ${t("health.charts.view")}`}
          value={mode}
          onChange={setMode}
          segments={[
            { value: "chart", label: t("health.charts.chart") },
            { value: "table", label: t("health.charts.table") },
          ]}
        />
      </div>
      {failure ? (
        failure
      ) : empty ? (
        <p className={styles.note}>{empty}</p>
      ) : mode === "chart" ? (
        chart()
      ) : (
        table()
      )}
    </SectionCard>
  );
}
