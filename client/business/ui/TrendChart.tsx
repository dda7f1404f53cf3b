import { AxisBottom, AxisLeft } from "@visx/axis";
import { GridRows } from "@visx/grid";
import { Group } from "@visx/group";
import { scaleBand, scaleLinear } from "@visx/scale";
import { Bar, LinePath } from "@visx/shape";
import { useLayoutEffect, useRef, useState } from "react";
import { formatMoney, minorToMajor } from "@finance/money";
import { monthAxisLabel } from "@finance/ui/TrendChart";
import { t } from "@shell/i18n/translate";
import type { MonthSummary } from "../figures";
import styles from "./Business.module.css";

const HEIGHT = 280;
const MARGIN = { top: 12, right: 12, bottom: 32, left: 64 };

/** Revenue and cost bars per month and profit as a line with dots, in major units. */
export function TrendChart({
  rows,
  currency,
}: {
  rows: readonly MonthSummary[];
  currency: string;
}) {
  const box = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(640);
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const measure = () =>
      setWidth(Math.max(320, Math.floor(element.getBoundingClientRect().width)));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return (
    <div ref={box}>
      <TrendSvg rows={rows} currency={currency} width={width} />
    </div>
  );
}

function TrendSvg({
  rows,
  currency,
  width,
}: {
  rows: readonly MonthSummary[];
  currency: string;
  width: number;
}) {
  const innerWidth = width - MARGIN.left - MARGIN.right;
  const innerHeight = HEIGHT - MARGIN.top - MARGIN.bottom;
  const major = (minor: number) => minorToMajor(minor, currency);
  const values = rows.flatMap((row) => [major(row.revenue), major(row.cost), major(row.profit)]);
  const x = scaleBand<string>({
    domain: rows.map((row) => row.month),
    range: [0, innerWidth],
    padding: 0.2,
  });
  const y = scaleLinear<number>({
    domain: [Math.min(0, ...values), Math.max(1, ...values)],
    range: [innerHeight, 0],
    nice: true,
  });
  const barWidth = x.bandwidth() / 2;
  const center = (month: string) => (x(month) ?? 0) + x.bandwidth() / 2;
  const bar = (month: string, value: number, offset: number, color: string, label: string) => (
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
    <figure className={styles.stack}>
      <svg
        className={styles.chart}
        width={width}
        height={HEIGHT}
        role="img"
        aria-label={t("business.chartLabel")}
      >
        <Group left={MARGIN.left} top={MARGIN.top}>
          <GridRows scale={y} width={innerWidth} stroke="var(--chart-grid)" numTicks={5} />
          {rows.map((row) => (
            <g key={row.month}>
              {bar(
                row.month,
                major(row.revenue),
                0,
                "var(--series-1)",
                `${t("business.revenue")}: ${formatMoney(row.revenue, currency)}`,
              )}
              {bar(
                row.month,
                major(row.cost),
                barWidth,
                "var(--series-2)",
                `${t("business.cost")}: ${formatMoney(row.cost, currency)}`,
              )}
            </g>
          ))}
          <LinePath
            data={[...rows]}
            x={(row) => center(row.month)}
            y={(row) => y(major(row.profit))}
            stroke="var(--series-3)"
            strokeWidth={2}
          />
          {rows.map((row) => (
            <circle
              key={row.month}
              cx={center(row.month)}
              cy={y(major(row.profit))}
              r={4}
              fill="var(--series-3)"
            >
              <title>{`${monthAxisLabel(row.month)} · ${t("business.profit")}: ${formatMoney(row.profit, currency)}`}</title>
            </circle>
          ))}
          <AxisLeft
            scale={y}
            numTicks={5}
            tickFormat={(value) => String(Math.round(Number(value)))}
            stroke="var(--border)"
            tickStroke="var(--border)"
            tickLabelProps={{ fill: "var(--muted-fg)", fontSize: 11 }}
          />
          <AxisBottom
            top={innerHeight}
            scale={x}
            tickFormat={monthAxisLabel}
            stroke="var(--border)"
            tickStroke="var(--border)"
            tickLabelProps={{ fill: "var(--muted-fg)", fontSize: 10 }}
          />
        </Group>
      </svg>
      <figcaption className={styles.legend}>
        <span>
          <span className={styles.swatch} style={{ background: "var(--series-1)" }} />
          {t("business.revenue")}
        </span>
        <span>
          <span className={styles.swatch} style={{ background: "var(--series-2)" }} />
          {t("business.cost")}
        </span>
        <span>
          <span className={styles.swatch} style={{ background: "var(--series-3)" }} />
          {t("business.profit")}
        </span>
      </figcaption>
    </figure>
  );
}
