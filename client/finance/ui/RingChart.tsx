import { Group } from "@visx/group";
import { Pie } from "@visx/shape";
import { ChartLegend } from "@shell/charts/ChartFrame";
import { t } from "@shell/i18n/translate";
import { formatMoney } from "../money";
import styles from "./Finance.module.css";

export interface RingSlice {
  key: string;
  label: string;
  amount: number;
  color: string;
}

const SIZE = 240;

/** A doughnut of the largest expense groups; each slice names itself and its amount. */
export function RingChart({
  slices,
  currency,
}: {
  slices: readonly RingSlice[];
  currency: string;
}) {
  const radius = SIZE / 2;
  return (
    <figure className={styles.stack}>
      <svg
        className={styles.chart}
        viewBox={`0 0 ${SIZE} ${SIZE}`}
        height={SIZE}
        role="img"
        aria-label={t("finance.report.chartLabel")}
      >
        <Group top={radius} left={radius}>
          <Pie
            data={[...slices]}
            pieValue={(slice) => slice.amount}
            outerRadius={radius - 4}
            innerRadius={radius * 0.58}
            padAngle={0.01}
            pieSort={null}
          >
            {(pie) =>
              pie.arcs.map((arc) => (
                <path key={arc.data.key} d={pie.path(arc) ?? ""} fill={arc.data.color}>
                  <title>{`${arc.data.label}: ${formatMoney(arc.data.amount, currency)}`}</title>
                </path>
              ))
            }
          </Pie>
        </Group>
      </svg>
      <ChartLegend items={slices.map((slice) => [slice.color, slice.label] as const)} />
    </figure>
  );
}
