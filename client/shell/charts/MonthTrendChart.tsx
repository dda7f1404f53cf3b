import { scaleBand, scaleLinear } from "@visx/scale";
import { Bar, LinePath } from "@visx/shape";
import { monthName } from "@shell/format/format";
import { BottomAxis, ChartFrame, GridLines, ValueAxis } from "./ChartFrame";

/** A figure of one month: the drawn value (major units) and its text in the mark's title. */
export interface MonthFigure {
  value: number;
  text: string;
}

/** One month of a trend: two bars side by side and a point of the line. */
export interface MonthTrendRow {
  month: string;
  bars: readonly [MonthFigure, MonthFigure];
  line: MonthFigure;
}

const HEIGHT = 280;
const MARGIN = { top: 12, right: 12, bottom: 32, left: 64 };
const colours = ["var(--series-1)", "var(--series-2)", "var(--series-3)"] as const;

/** "Мар 2026", "Mar 2026": the first three letters of the month's name and the year. */
export function monthAxisLabel(month: string): string {
  const name = monthName(Number(month.slice(5, 7)), "long");
  return `${name.charAt(0).toLocaleUpperCase()}${name.slice(1, 3)} ${month.slice(0, 4)}`;
}

/**
 * Months side by side, each with two bars (income and expense, revenue and cost) and a line
 * through a third figure (balance, profit); `series` names the two bars and the line.
 */
export function MonthTrendChart({
  label,
  rows,
  series,
}: {
  label: string;
  rows: readonly MonthTrendRow[];
  series: readonly [string, string, string];
}) {
  const values = rows.flatMap((row) => [row.bars[0].value, row.bars[1].value, row.line.value]);
  return (
    <ChartFrame
      label={label}
      height={HEIGHT}
      margin={MARGIN}
      legend={[
        [colours[0], series[0]],
        [colours[1], series[1]],
        [colours[2], series[2]],
      ]}
    >
      {(plot) => {
        const x = scaleBand<string>({
          domain: rows.map((row) => row.month),
          range: [0, plot.width],
          padding: 0.2,
        });
        const y = scaleLinear<number>({
          domain: [Math.min(0, ...values), Math.max(1, ...values)],
          range: [plot.height, 0],
          nice: true,
        });
        const barWidth = x.bandwidth() / 2;
        const center = (month: string) => (x(month) ?? 0) + x.bandwidth() / 2;
        return (
          <>
            <GridLines scale={y} width={plot.width} />
            {rows.map((row) => (
              <g key={row.month}>
                {row.bars.map((figure, index) => (
                  <Bar
                    key={index}
                    x={(x(row.month) ?? 0) + index * barWidth}
                    y={y(Math.max(0, figure.value))}
                    width={barWidth}
                    height={Math.abs(y(figure.value) - y(0))}
                    fill={colours[index]}
                  >
                    <title>{`${monthAxisLabel(row.month)} · ${series[index]}: ${figure.text}`}</title>
                  </Bar>
                ))}
              </g>
            ))}
            <LinePath
              data={[...rows]}
              x={(row) => center(row.month)}
              y={(row) => y(row.line.value)}
              stroke={colours[2]}
              strokeWidth={2}
            />
            {rows.map((row) => (
              <circle
                key={row.month}
                cx={center(row.month)}
                cy={y(row.line.value)}
                r={4}
                fill={colours[2]}
              >
                <title>{`${monthAxisLabel(row.month)} · ${series[2]}: ${row.line.text}`}</title>
              </circle>
            ))}
            <ValueAxis scale={y} tickFormat={(value) => String(Math.round(Number(value)))} />
            <BottomAxis top={plot.height} scale={x} tickFormat={monthAxisLabel} />
          </>
        );
      }}
    </ChartFrame>
  );
}
