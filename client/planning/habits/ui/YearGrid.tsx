import { memo, type MouseEvent } from "react";
import { formatDate } from "@shell/format/format";
import type { Schedule } from "../model";
import { yearGrid } from "../yearGrid";
import styles from "./YearGrid.module.css";

interface YearGridProps {
  schedule: Schedule;
  ticked: ReadonlySet<string>;
  today: string;
}

/**
 * The date a cell's tooltip shows, written when the pointer first reaches the cell: a page of
 * habits holds thousands of cells, and formatting every date up front would cost more than
 * drawing them.
 */
function nameCell(event: MouseEvent<HTMLDivElement>) {
  const cell = event.target;
  if (cell instanceof HTMLElement && cell.dataset.date && !cell.title) {
    cell.title = formatDate(cell.dataset.date);
  }
}

/** 53 weeks of days, Monday at the top, today's week last; a plain CSS grid. */
export const YearGrid = memo(function YearGrid({ schedule, ticked, today }: YearGridProps) {
  const cells = yearGrid(schedule, ticked, today).flat();
  return (
    <div className={styles.grid} data-year-grid="" onMouseOver={nameCell}>
      {cells.map((cell) => (
        <span
          key={cell.date}
          className={styles[cell.state]}
          data-date={cell.date}
          data-state={cell.state}
        />
      ))}
    </div>
  );
});
