import { AxisBottom, AxisLeft } from "@visx/axis";
import { GridRows } from "@visx/grid";
import { Group } from "@visx/group";
import { useParentSize } from "@visx/responsive";
import { scaleLinear } from "@visx/scale";
import { LinePath } from "@visx/shape";
import { addDays, daysBetween } from "@data/days";
import { formatNumber } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import type { MoodPoint } from "../diaryRepository";
import styles from "./Journals.module.css";

const HEIGHT = 220;
const MARGIN = { top: 12, right: 16, bottom: 28, left: 28 };

/** "05.03": day and month, two digits each. */
export const dayMonthLabel = (date: string) => `${date.slice(8, 10)}.${date.slice(5, 7)}`;

/** The mean mood per day over the last `days` days, y from 1 to 5. */
export function MoodChart({
  points,
  today,
  days,
}: {
  points: readonly MoodPoint[];
  today: string;
  days: number;
}) {
  const { parentRef, width } = useParentSize({ debounceTime: 50 });
  const from = addDays(today, -(days - 1));
  const innerWidth = Math.max(width - MARGIN.left - MARGIN.right, 10);
  const innerHeight = HEIGHT - MARGIN.top - MARGIN.bottom;
  const x = scaleLinear({ domain: [0, days - 1], range: [0, innerWidth] });
  const y = scaleLinear({ domain: [1, 5], range: [innerHeight, 0] });
  const xOf = (point: MoodPoint) => x(daysBetween(from, point.date));
  const yOf = (point: MoodPoint) => y(point.mood);
  return (
    <div ref={parentRef} className={styles.chart}>
      <svg width={width} height={HEIGHT} role="img" aria-label={t("support.chart")}>
        <title>{t("support.chart")}</title>
        <Group left={MARGIN.left} top={MARGIN.top}>
          <GridRows
            scale={y}
            width={innerWidth}
            tickValues={[1, 2, 3, 4, 5]}
            className={styles.gridLine}
          />
          <LinePath data={[...points]} x={xOf} y={yOf} className={styles.chartLine} />
          {points.map((point) => (
            <circle
              key={point.date}
              cx={xOf(point)}
              cy={yOf(point)}
              r={3}
              className={styles.chartPoint}
            >
              <title>{`${dayMonthLabel(point.date)}: ${formatNumber(point.mood, { maximumFractionDigits: 1 })}`}</title>
            </circle>
          ))}
          <AxisLeft
            scale={y}
            tickValues={[1, 2, 3, 4, 5]}
            tickFormat={(value) => String(value)}
            tickLabelProps={{ className: styles.axis, textAnchor: "end", dx: -4, dy: 3 }}
            hideAxisLine
            hideTicks
          />
          <AxisBottom
            top={innerHeight}
            scale={x}
            numTicks={Math.min(6, days)}
            tickFormat={(value) => dayMonthLabel(addDays(from, Math.round(Number(value))))}
            tickLabelProps={{ className: styles.axis, textAnchor: "middle" }}
            hideAxisLine
            hideTicks
          />
        </Group>
      </svg>
    </div>
  );
}
