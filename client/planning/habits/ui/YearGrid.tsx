import { memo, type MouseEvent, useMemo } from "react";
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

/**
 * The cells as markup. A page of habits holds 371 cells per habit, and the browser's parser
 * builds them several times faster than React elements would be made and compared; a cell never
 * changes on its own, only with the whole grid. Every piece of the text is this module's own: a
 * class name of the stylesheet, a state name and a YYYY-MM-DD date, nothing typed by anyone.
 */
function cellsMarkup(schedule: Schedule, ticked: ReadonlySet<string>, today: string): string {
  let markup = "";
  for (const column of yearGrid(schedule, ticked, today)) {
    for (const { date, state } of column) {
      markup += `<span class="${styles[state]}" data-date="${date}" data-state="${state}"></span>`;
    }
  }
  return markup;
}

/** 53 weeks of days, Monday at the top, today's week last; a plain CSS grid. */
export const YearGrid = memo(function YearGrid({ schedule, ticked, today }: YearGridProps) {
  const markup = useMemo(() => cellsMarkup(schedule, ticked, today), [schedule, ticked, today]);
  return (
    <div
      className={styles.grid}
      data-year-grid=""
      onMouseOver={nameCell}
      dangerouslySetInnerHTML={{ __html: markup }}
    />
  );
});
