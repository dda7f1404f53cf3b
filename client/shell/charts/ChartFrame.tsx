import { AxisBottom, AxisLeft, type AxisScale, type SharedAxisProps } from "@visx/axis";
import { GridRows } from "@visx/grid";
import { Group } from "@visx/group";
import type { ReactNode } from "react";
import { useChartWidth } from "./useChartWidth";
import styles from "./Chart.module.css";

/**
 * The frame every chart of the application is drawn in: an SVG of a fixed height and the card's
 * width, named for assistive technology, with the plot area inside the margins; the axes, grid
 * and legend below share one look so that charts of different pages read alike. Each mark
 * carries its own <title>; the frame adds none, so a chart's titles are exactly its marks'.
 */

export interface ChartMargin {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

/** The size of the plot area inside the margins. */
export interface PlotArea {
  width: number;
  height: number;
}

/** A colour (a CSS value) and the series it stands for. */
export type LegendItem = readonly [color: string, label: string];

const defaultMargin: ChartMargin = { top: 16, right: 16, bottom: 32, left: 48 };

export function ChartFrame({
  label,
  height,
  margin = defaultMargin,
  legend,
  children,
}: {
  label: string;
  height: number;
  margin?: ChartMargin;
  legend?: readonly LegendItem[];
  children: (plot: PlotArea) => ReactNode;
}) {
  const { ref, width } = useChartWidth();
  const plot = {
    width: Math.max(width - margin.left - margin.right, 10),
    height: height - margin.top - margin.bottom,
  };
  return (
    <figure className={styles.figure}>
      <div ref={ref}>
        <svg className={styles.svg} width={width} height={height} role="img" aria-label={label}>
          <Group left={margin.left} top={margin.top}>
            {children(plot)}
          </Group>
        </svg>
      </div>
      {legend ? <ChartLegend items={legend} /> : null}
    </figure>
  );
}

export function ChartLegend({ items }: { items: readonly LegendItem[] }) {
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

type AxisProps<Scale extends AxisScale> = Pick<
  SharedAxisProps<Scale>,
  "scale" | "numTicks" | "tickValues" | "tickFormat" | "top"
>;

const axisColor = "var(--border)";
const tickLabel = { fill: "var(--muted-fg)", fontSize: 11 } as const;

/** The value axis on the left, with its labels right-aligned against the plot. */
export function ValueAxis<Scale extends AxisScale>(props: AxisProps<Scale>) {
  return (
    <AxisLeft
      numTicks={5}
      {...props}
      stroke={axisColor}
      tickStroke={axisColor}
      tickLabelProps={{ ...tickLabel, textAnchor: "end", dx: -4, dy: 3 }}
    />
  );
}

/** The axis of days, weeks or months under the plot; `top` is the plot's height. */
export function BottomAxis<Scale extends AxisScale>(props: AxisProps<Scale> & { top: number }) {
  return (
    <AxisBottom
      {...props}
      stroke={axisColor}
      tickStroke={axisColor}
      tickLabelProps={{ ...tickLabel, textAnchor: "middle" }}
    />
  );
}

/** Horizontal grid lines at the value axis's ticks. */
export function GridLines<Scale extends AxisScale>({
  scale,
  width,
  numTicks = 5,
  tickValues,
}: {
  scale: Scale;
  width: number;
  numTicks?: number;
  tickValues?: number[];
}) {
  return (
    <GridRows
      scale={scale}
      width={width}
      numTicks={numTicks}
      tickValues={tickValues}
      stroke="var(--chart-grid)"
    />
  );
}
