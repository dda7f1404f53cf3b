import { scaleLinear } from "@visx/scale";
import { LinePath } from "@visx/shape";
import { addDays, daysBetween } from "@data/days";
import { BottomAxis, ChartFrame, GridLines, ValueAxis } from "@shell/charts/ChartFrame";
import { formatNumber } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import type { MoodPoint } from "../diaryRepository";
import styles from "./Journals.module.css";

const HEIGHT = 220;
const MARGIN = { top: 12, right: 16, bottom: 28, left: 28 };
const moods = [1, 2, 3, 4, 5];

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
  const from = addDays(today, -(days - 1));
  return (
    <ChartFrame label={t("support.chart")} height={HEIGHT} margin={MARGIN}>
      {(plot) => {
        const x = scaleLinear({ domain: [0, days - 1], range: [0, plot.width] });
        const y = scaleLinear({ domain: [1, 5], range: [plot.height, 0] });
        const xOf = (point: MoodPoint) => x(daysBetween(from, point.date));
        const yOf = (point: MoodPoint) => y(point.mood);
        return (
          <>
            <GridLines scale={y} width={plot.width} tickValues={moods} />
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
            <ValueAxis scale={y} tickValues={moods} tickFormat={(value) => String(value)} />
            <BottomAxis
              top={plot.height}
              scale={x}
              numTicks={Math.min(6, days)}
              tickFormat={(value) => dayMonthLabel(addDays(from, Math.round(Number(value))))}
            />
          </>
        );
      }}
    </ChartFrame>
  );
}
