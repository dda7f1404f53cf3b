import { Group } from "@visx/group";
import { scaleBand, scaleLinear } from "@visx/scale";
import { Bar, Circle, Line, LinePath } from "@visx/shape";
import { addDays, daysBetween } from "@data/days";
import { BottomAxis, ChartFrame, GridLines, ValueAxis } from "@shell/charts/ChartFrame";
import { formatDate, formatNumber } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { type WeekDistance, type WeightPoint, weightDomain } from "../chartData";
import type { DayKcal } from "../model";

/** The three health charts: a fixed height, the card's width, a <title> on every mark. */

export const CHART_HEIGHT = 260;

const kg = (value: number) => formatNumber(value, { maximumFractionDigits: 1 });
const whole = (value: number) => formatNumber(value, { maximumFractionDigits: 0 });
const shortDate = (day: string) => formatDate(day, "dayMonth");

export function WeightChart({
  points,
  from,
  to,
}: {
  points: WeightPoint[];
  from: string;
  to: string;
}) {
  return (
    <ChartFrame
      label={t("health.charts.weight")}
      height={CHART_HEIGHT}
      legend={[
        ["var(--series-1)", t("health.charts.weightPoints")],
        ["var(--series-2)", t("health.charts.weightAvg")],
      ]}
    >
      {(plot) => {
        const x = scaleLinear({
          domain: [0, Math.max(1, daysBetween(from, to))],
          range: [0, plot.width],
        });
        const y = scaleLinear({
          domain: weightDomain(points),
          range: [plot.height, 0],
          nice: true,
        });
        const xOf = (p: WeightPoint) => x(daysBetween(from, p.date));
        return (
          <>
            <GridLines scale={y} width={plot.width} />
            <LinePath
              data={points}
              x={xOf}
              y={(p) => y(p.avg)}
              stroke="var(--series-2)"
              strokeWidth={2}
            />
            {points.map((p) => (
              <Circle key={p.date} cx={xOf(p)} cy={y(p.kg)} r={3.5} fill="var(--series-1)">
                <title>{`${shortDate(p.date)}: ${kg(p.kg)} · ${t("health.charts.weightAvg")} ${kg(p.avg)}`}</title>
              </Circle>
            ))}
            <ValueAxis scale={y} tickFormat={(v) => kg(Number(v))} />
            <BottomAxis
              top={plot.height}
              scale={x}
              numTicks={5}
              tickFormat={(v) => shortDate(addDays(from, Math.round(Number(v))))}
            />
          </>
        );
      }}
    </ChartFrame>
  );
}

export function KcalChart({ rows, target }: { rows: DayKcal[]; target: number | null }) {
  return (
    <ChartFrame
      label={t("health.charts.kcal")}
      height={CHART_HEIGHT}
      legend={[
        ["var(--series-1)", t("health.charts.eaten")],
        ["var(--series-3)", t("health.charts.burned")],
        ...(target !== null ? [["var(--series-8)", t("health.charts.norm")] as const] : []),
      ]}
    >
      {(plot) => {
        const x = scaleBand({
          domain: rows.map((r) => r.date),
          range: [0, plot.width],
          padding: 0.2,
        });
        const top = Math.max(1, target ?? 0, ...rows.map((r) => Math.max(r.eaten, r.burned)));
        const y = scaleLinear({ domain: [0, top * 1.1], range: [plot.height, 0], nice: true });
        const half = x.bandwidth() / 2;
        return (
          <>
            <GridLines scale={y} width={plot.width} />
            {rows.map((row) => (
              <Group key={row.date} left={x(row.date) ?? 0}>
                <Bar
                  x={0}
                  width={half}
                  y={y(row.eaten)}
                  height={plot.height - y(row.eaten)}
                  fill="var(--series-1)"
                >
                  <title>{`${shortDate(row.date)} · ${t("health.charts.eaten")}: ${whole(row.eaten)}`}</title>
                </Bar>
                <Bar
                  x={half}
                  width={half}
                  y={y(row.burned)}
                  height={plot.height - y(row.burned)}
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
                  to={{ x: plot.width, y: y(target) }}
                  stroke="var(--series-8)"
                  strokeDasharray="6 4"
                  strokeWidth={1.5}
                />
                <title>{`${t("health.charts.norm")} ${whole(target)}`}</title>
                <text
                  x={plot.width}
                  y={y(target) - 4}
                  textAnchor="end"
                  fontSize={11}
                  fill="var(--series-8)"
                >
                  {`${t("health.charts.norm")} ${whole(target)}`}
                </text>
              </g>
            ) : null}
            <ValueAxis scale={y} tickFormat={(v) => whole(Number(v))} />
            <BottomAxis
              top={plot.height}
              scale={x}
              tickValues={rows
                .filter((_, i) => i % Math.ceil(rows.length / 6) === 0)
                .map((r) => r.date)}
              tickFormat={(v) => shortDate(String(v))}
            />
          </>
        );
      }}
    </ChartFrame>
  );
}

const DISTANCE_SERIES = [
  ["run", "var(--series-1)"],
  ["walk", "var(--series-3)"],
  ["swim", "var(--series-7)"],
] as const;

export function DistanceChart({ weeks }: { weeks: WeekDistance[] }) {
  return (
    <ChartFrame
      label={t("health.charts.distance")}
      height={CHART_HEIGHT}
      legend={DISTANCE_SERIES.map(
        ([type, color]) => [color, t(`health.activity.types.${type}`)] as const,
      )}
    >
      {(plot) => {
        const x = scaleBand({
          domain: weeks.map((w) => w.week),
          range: [0, plot.width],
          padding: 0.25,
        });
        const top = Math.max(1, ...weeks.map((w) => w.run + w.walk + w.swim));
        const y = scaleLinear({ domain: [0, top * 1.1], range: [plot.height, 0], nice: true });
        return (
          <>
            <GridLines scale={y} width={plot.width} />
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
                      <Bar
                        key={type}
                        x={0}
                        width={x.bandwidth()}
                        y={y1}
                        height={y0 - y1}
                        fill={color}
                      >
                        <title>{`${t("health.charts.week", { date: shortDate(week.week) })} · ${t(`health.activity.types.${type}`)}: ${kg(km)}`}</title>
                      </Bar>
                    );
                  })}
                </Group>
              );
            })}
            <ValueAxis scale={y} tickFormat={(v) => kg(Number(v))} />
            <BottomAxis
              top={plot.height}
              scale={x}
              tickValues={weeks.filter((_, i) => i % 2 === 0).map((w) => w.week)}
              tickFormat={(v) => shortDate(String(v))}
            />
          </>
        );
      }}
    </ChartFrame>
  );
}
