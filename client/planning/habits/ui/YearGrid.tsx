import { memo, type MouseEvent, useMemo } from "react";
import { formatDate, formatWeekday, monthName } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import type { Schedule } from "../model";
import { monthStarts, yearGrid } from "../yearGrid";
import styles from "./YearGrid.module.css";

interface YearGridProps {
  schedule: Schedule;
  ticked: ReadonlySet<string>;
  today: string;
  /** A click on a past or today's cell ticks that day, or takes its tick back. */
  onToggleDay?: (date: string, done: boolean) => void;
}

/**
 * The date a cell's tooltip shows, written when the pointer first reaches the cell: a page of
 * habits holds thousands of cells, and formatting every date up front would cost more than
 * drawing them.
 */
function nameCell(event: MouseEvent<HTMLDivElement>) {
  const cell = event.target;
  if (cell instanceof HTMLElement && cell.dataset.date && !cell.title) {
    cell.title = `${formatDate(cell.dataset.date)} — ${t("habits.gridClick")}`;
  }
}

/**
 * The cells as markup. A page of habits holds 371 cells per habit, and the browser's parser
 * builds them several times faster than React elements would be made and compared; a cell never
 * changes on its own, only with the whole grid. Every piece of the text is this module's own: a
 * class name of the stylesheet, a state name and a YYYY-MM-DD date, nothing typed by anyone.
 */
function cellsMarkup(columns: ReturnType<typeof yearGrid>): string {
  let markup = "";
  for (const column of columns) {
    for (const { date, state } of column) {
      markup += `<span class="${styles[state]}" data-date="${date}" data-state="${state}"></span>`;
    }
  }
  return markup;
}

// 2024-01-01 was a Monday: the grid's rows are Monday to Sunday.
const LABELLED_ROWS = [0, 2, 4];

/**
 * 53 weeks of days, Monday at the top, today's week last; a plain CSS grid with the months above
 * and every other weekday beside it, as wide as its card.
 */
export const YearGrid = memo(function YearGrid({
  schedule,
  ticked,
  today,
  onToggleDay,
}: YearGridProps) {
  const columns = useMemo(() => yearGrid(schedule, ticked, today), [schedule, ticked, today]);
  const markup = useMemo(() => cellsMarkup(columns), [columns]);
  const months = useMemo(() => monthStarts(columns), [columns]);
  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const cell = event.target;
    if (!onToggleDay || !(cell instanceof HTMLElement) || !cell.dataset.date) return;
    if (cell.dataset.state === "future") return;
    onToggleDay(cell.dataset.date, cell.dataset.state !== "done");
  };
  return (
    <div className={styles.frame}>
      <div className={styles.months} aria-hidden="true">
        {months.map(({ column, month }) => (
          <span key={column} style={{ gridColumnStart: column + 1 }}>
            {monthName(month, "short")}
          </span>
        ))}
      </div>
      <div className={styles.weekdays} aria-hidden="true">
        {Array.from({ length: 7 }, (_, row) => (
          <span key={row}>
            {LABELLED_ROWS.includes(row) ? formatWeekday(`2024-01-0${row + 1}`, "short") : ""}
          </span>
        ))}
      </div>
      <div
        className={styles.grid}
        data-year-grid=""
        data-clickable={onToggleDay ? "" : undefined}
        onMouseOver={nameCell}
        onClick={onClick}
        dangerouslySetInnerHTML={{ __html: markup }}
      />
    </div>
  );
});
