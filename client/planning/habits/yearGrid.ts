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
