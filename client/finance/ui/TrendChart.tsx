import { scaleBand, scaleLinear } from "@visx/scale";
import { Bar, LinePath } from "@visx/shape";
import { BottomAxis, ChartFrame, GridLines, ValueAxis } from "@shell/charts/ChartFrame";
import { monthName } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { formatMoney, minorToMajor } from "../money";
import type { MonthTotals } from "../reports";

const HEIGHT = 280;
const MARGIN = { top: 12, right: 12, bottom: 32, left: 64 };

/** "Мар 2026", "Mar 2026": the first three letters of the month's name and the year. */
export function monthAxisLabel(month: string): string {
  const name = monthName(Number(month.slice(5, 7)), "long");
  return `${name.charAt(0).toLocaleUpperCase()}${name.slice(1, 3)} ${month.slice(0, 4)}`;
}

/** Income and expense bars per month and the balance as a line with dots, in major units. */
export function TrendChart({ rows, currency }: { rows: readonly MonthTotals[]; currency: string }) {
  const major = (minor: number) => minorToMajor(minor, currency);
  const values = rows.flatMap((row) => [major(row.income), major(row.expense), major(row.balance)]);
  return (
    <ChartFrame
      label={t("finance.dynamics.chartLabel")}
      height={HEIGHT}
      margin={MARGIN}
      legend={[
        ["var(--series-1)", t("finance.income")],
        ["var(--series-2)", t("finance.expense")],
        ["var(--series-3)", t("finance.balance")],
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
        const bar = (
          month: string,
          value: number,
          offset: number,
          color: string,
          label: string,
        ) => (
          <Bar
            key={`${month}-${label}`}
            x={(x(month) ?? 0) + offset}
            y={y(Math.max(0, value))}
            width={barWidth}
            height={Math.abs(y(value) - y(0))}
            fill={color}
          >
            <title>{`${monthAxisLabel(month)} · ${label}`}</title>
          </Bar>
        );
        return (
          <>
            <GridLines scale={y} width={plot.width} />
            {rows.map((row) => (
              <g key={row.month}>
                {bar(
                  row.month,
                  major(row.income),
                  0,
                  "var(--series-1)",
                  `${t("finance.income")}: ${formatMoney(row.income, currency)}`,
                )}
                {bar(
                  row.month,
                  major(row.expense),
                  barWidth,
                  "var(--series-2)",
                  `${t("finance.expense")}: ${formatMoney(row.expense, currency)}`,
                )}
              </g>
            ))}
            <LinePath
              data={[...rows]}
              x={(row) => center(row.month)}
              y={(row) => y(major(row.balance))}
              stroke="var(--series-3)"
              strokeWidth={2}
            />
            {rows.map((row) => (
              <circle
                key={row.month}
                cx={center(row.month)}
                cy={y(major(row.balance))}
                r={4}
                fill="var(--series-3)"
              >
                <title>{`${monthAxisLabel(row.month)} · ${t("finance.balance")}: ${formatMoney(row.balance, currency)}`}</title>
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
