import { t } from "@shell/i18n/translate";
import { SegmentedControl } from "@shell/ui/SegmentedControl";

export type ChartMode = "chart" | "table";

/** The Table/Chart switch of a report card (chart first), in the finance report's words. */
export function ChartToggle({
  value,
  onChange,
}: {
  value: ChartMode;
  onChange: (mode: ChartMode) => void;
}) {
  return (
    <SegmentedControl
      label={t("finance.report.view")}
      value={value}
      segments={[
        { value: "chart", label: t("finance.report.chart") },
        { value: "table", label: t("finance.report.table") },
      ]}
      onChange={onChange}
    />
  );
}
