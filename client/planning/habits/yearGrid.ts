import { addDays, isoWeekEnd } from "@data/days";
import { isScheduledOnWeekday } from "./schedule";
import type { Schedule } from "./model";

/**
 * The year grid of a habit: 53 week columns of seven days, Monday at the top. The last column
 * is the week that contains today; the first begins 370 days before that week's Sunday.
 */

export const GRID_WEEKS = 53;

export type GridCellState = "future" | "done" | "scheduled" | "rest";

export interface GridCell {
  date: string;
  state: GridCellState;
}

export function yearGrid(
  schedule: Schedule,
  ticked: ReadonlySet<string>,
  today: string,
): GridCell[][] {
  const first = addDays(isoWeekEnd(today), 1 - GRID_WEEKS * 7);
  const columns: GridCell[][] = [];
  let date = first;
  for (let week = 0; week < GRID_WEEKS; week += 1) {
    const column: GridCell[] = [];
    for (let weekday = 1; weekday <= 7; weekday += 1) {
      let state: GridCellState;
      if (date > today) state = "future";
      else if (ticked.has(date)) state = "done";
      else state = isScheduledOnWeekday(schedule, weekday) ? "scheduled" : "rest";
      column.push({ date, state });
      date = addDays(date, 1);
    }
    columns.push(column);
  }
  return columns;
}

/** The columns where a month begins (by the column's Monday), with the month's number 1–12. */
export function monthStarts(columns: readonly GridCell[][]): { column: number; month: number }[] {
  const starts: { column: number; month: number }[] = [];
  let previous = "";
  columns.forEach((column, index) => {
    const month = column[0]?.date.slice(0, 7) ?? "";
    if (month !== previous && index > 0)
      starts.push({ column: index, month: Number(month.slice(5)) });
    previous = month;
  });
  return starts;
}

/** The `count` days before `today`, oldest first: the days beside today that can be ticked late. */
export function recentDays(today: string, count = 6): string[] {
  const days: string[] = [];
  for (let back = count; back >= 1; back -= 1) days.push(addDays(today, -back));
  return days;
}
