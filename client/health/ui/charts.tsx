import { AxisBottom, AxisLeft } from "@visx/axis";
import { Group } from "@visx/group";
import { GridRows } from "@visx/grid";
import { scaleBand, scaleLinear } from "@visx/scale";
import { Bar, Circle, Line, LinePath } from "@visx/shape";
import { addDays, daysBetween } from "@data/days";
import { formatDate, formatNumber } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { type WeekDistance, type WeightPoint, weightDomain } from "../chartData";
import type { DayKcal } from "../model";
import styles from "./HealthPage.module.css";

/**
 * The three health charts as SVG: a fixed height, a name for assistive technology and a
 * <title> on every mark. The width follows the card through the view box.
 */

export const CHART_WIDTH = 640;
export const CHART_HEIGHT = 260;
const margin = { top: 16, right: 16, bottom: 32, left: 48 };
const innerWidth = CHART_WIDTH - margin.left - margin.right;
const innerHeight = CHART_HEIGHT - margin.top - margin.bottom;

const kg = (value: number) => formatNumber(value, { maximumFractionDigits: 1 });
const whole = (value: number) => formatNumber(value, { maximumFractionDigits: 0 });
const shortDate = (day: string) => formatDate(day, "dayMonth");

function ChartFrame({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <svg
      role="img"
      aria-label={label}
      className={styles.chart}
      viewBox={`0 0 ${CHART_WIDTH} ${CHART_HEIGHT}`}
      height={CHART_HEIGHT}
    >
      <Group left={margin.left} top={margin.top}>
        {children}
      </Group>
    </svg>
  );
}

const axisColor = "var(--muted-fg)";
const tickLabel = () => ({ fill: "var(--muted-fg)", fontSize: 11, textAnchor: "middle" as const });

export function WeightChart({
  points,
  from,
  to,
}: {
  points: WeightPoint[];
  from: string;
  to: string;
}) {
  const x = scaleLinear({
    domain: [0, Math.max(1, daysBetween(from, to))],
    range: [0, innerWidth],
  });
  const y = scaleLinear({ domain: weightDomain(points), range: [innerHeight, 0], nice: true });
  const xOf = (p: WeightPoint) => x(daysBetween(from, p.date));
  return (
    <>
      <ChartFrame label={t("health.charts.weight")}>
        <GridRows scale={y} width={innerWidth} stroke="var(--chart-grid)" numTicks={5} />
        <LinePath
          data={points}
          x={xOf}
          y={(p) => y(p.avg)}
          stroke="var(--series-2)"
          strokeWidth={2}
        ></LinePath>
        {points.map((p) => (
          <Circle key={p.date} cx={xOf(p)} cy={y(p.kg)} r={3.5} fill="var(--series-1)">
            <title>{`${shortDate(p.date)}: ${kg(p.kg)} · ${t("health.charts.weightAvg")} ${kg(p.avg)}`}</title>
          </Circle>
        ))}
        <AxisLeft
          scale={y}
          numTicks={5}
          stroke={axisColor}
          tickStroke={axisColor}
          tickLabelProps={() => ({ ...tickLabel(), textAnchor: "end", dx: -4, dy: 3 })}
          tickFormat={(v) => kg(Number(v))}
        />
        <AxisBottom
          top={innerHeight}
          scale={x}
          numTicks={5}
          stroke={axisColor}
          tickStroke={axisColor}
          tickLabelProps={tickLabel}
          tickFormat={(v) => shortDate(addDays(from, Math.round(Number(v))))}
        />
      </ChartFrame>
      <Legend
        items={[
          ["var(--series-1)", t("health.charts.weightPoints")],
          ["var(--series-2)", t("health.charts.weightAvg")],
        ]}
      />
    </>
  );
}

export function KcalChart({ rows, target }: { rows: DayKcal[]; target: number | null }) {
  const x = scaleBand({ domain: rows.map((r) => r.date), range: [0, innerWidth], padding: 0.2 });
  const top = Math.max(1, target ?? 0, ...rows.map((r) => Math.max(r.eaten, r.burned)));
  const y = scaleLinear({ domain: [0, top * 1.1], range: [innerHeight, 0], nice: true });
  const half = x.bandwidth() / 2;
  return (
    <>
      <ChartFrame label={t("health.charts.kcal")}>
        <GridRows scale={y} width={innerWidth} stroke="var(--chart-grid)" numTicks={5} />
        {rows.map((row) => (
          <Group key={row.date} left={x(row.date) ?? 0}>
            <Bar
              x={0}
              width={half}
              y={y(row.eaten)}
              height={innerHeight - y(row.eaten)}
              fill="var(--series-1)"
            >
              <title>{`${shortDate(row.date)} · ${t("health.charts.eaten")}: ${whole(row.eaten)}`}</title>
            </Bar>
            <Bar
              x={half}
              width={half}
              y={y(row.burned)}
              height={innerHeight - y(row.burned)}
              fill="var(--series-3)"
            >
              <title>{`${shortDate(row.date)} · ${t("health.charts.burned")}: ${whole(row.burned)}`}</title>
            </Bar>
          </Group>
        ))}
        {target !== null ? (
          <g>
            <Line
              from={{ x: 0, y: y(target) }}
              to={{ x: innerWidth, y: y(target) }}
              stroke="var(--series-8)"
              strokeDasharray="6 4"
              strokeWidth={1.5}
            ></Line>
            <title>{`${t("health.charts.norm")} ${whole(target)}`}</title>
            <text
              x={innerWidth}
              y={y(target) - 4}
              textAnchor="end"
              fontSize={11}
              fill="var(--series-8)"
            >
              {`${t("health.charts.norm")} ${whole(target)}`}
            </text>
          </g>
        ) : null}
        <AxisLeft
          scale={y}
          numTicks={5}
          stroke={axisColor}
          tickStroke={axisColor}
          tickLabelProps={() => ({ ...tickLabel(), textAnchor: "end", dx: -4, dy: 3 })}
          tickFormat={(v) => whole(Number(v))}
        />
        <AxisBottom
          top={innerHeight}
          scale={x}
          stroke={axisColor}
          tickStroke={axisColor}
          tickLabelProps={tickLabel}
          tickValues={rows
            .filter((_, i) => i % Math.ceil(rows.length / 6) === 0)
            .map((r) => r.date)}
          tickFormat={(v) => shortDate(String(v))}
        />
      </ChartFrame>
      <Legend
        items={[
          ["var(--series-1)", t("health.charts.eaten")],
          ["var(--series-3)", t("health.charts.burned")],
          ...(target !== null ? [["var(--series-8)", t("health.charts.norm")] as const] : []),
        ]}
      />
    </>
  );
}

const DISTANCE_SERIES = [
  ["run", "var(--series-1)"],
  ["walk", "var(--series-3)"],
  ["swim", "var(--series-7)"],
] as const;

export function DistanceChart({ weeks }: { weeks: WeekDistance[] }) {
  const x = scaleBand({ domain: weeks.map((w) => w.week), range: [0, innerWidth], padding: 0.25 });
  const top = Math.max(1, ...weeks.map((w) => w.run + w.walk + w.swim));
  const y = scaleLinear({ domain: [0, top * 1.1], range: [innerHeight, 0], nice: true });
  return (
    <>
      <ChartFrame label={t("health.charts.distance")}>
        <GridRows scale={y} width={innerWidth} stroke="var(--chart-grid)" numTicks={5} />
        {weeks.map((week) => {
          let base = 0;
          return (
            <Group key={week.week} left={x(week.week) ?? 0}>
              {DISTANCE_SERIES.map(([type, color]) => {
                const km = week[type];
                const y0 = y(base);
                base += km;
                const y1 = y(base);
                if (km <= 0) return null;
                return (
                  <Bar key={type} x={0} width={x.bandwidth()} y={y1} height={y0 - y1} fill={color}>
                    <title>{`${t("health.charts.week", { date: shortDate(week.week) })} · ${t(`health.activity.types.${type}`)}: ${kg(km)}`}</title>
                  </Bar>
                );
              })}
            </Group>
          );
        })}
        <AxisLeft
          scale={y}
          numTicks={5}
          stroke={axisColor}
          tickStroke={axisColor}
          tickLabelProps={() => ({ ...tickLabel(), textAnchor: "end", dx: -4, dy: 3 })}
          tickFormat={(v) => kg(Number(v))}
        />
        <AxisBottom
          top={innerHeight}
          scale={x}
          stroke={axisColor}
          tickStroke={axisColor}
          tickLabelProps={tickLabel}
          tickValues={weeks.filter((_, i) => i % 2 === 0).map((w) => w.week)}
          tickFormat={(v) => shortDate(String(v))}
        />
      </ChartFrame>
      <Legend
        items={DISTANCE_SERIES.map(
          ([type, color]) => [color, t(`health.activity.types.${type}`)] as const,
        )}
      />
    </>
  );
}

function Legend({ items }: { items: readonly (readonly [string, string])[] }) {
  return (
    <ul className={styles.legend}>
      {items.map(([color, label]) => (
        <li key={label}>
          <span className={styles.swatch} style={{ background: color }} aria-hidden="true" />
          {label}
        </li>
      ))}
    </ul>
  );
}
