import type { ProgressLogEntry } from "./model";
import { roundHalfUp } from "@data/numbers";

/**
 * The rows to write into the daily progress log: one for every goal whose progress, rounded to one
 * decimal, differs from its latest logged value or that has never been logged. Empty when nothing moved.
 */
export function planProgressLog(
  progress: ReadonlyMap<string, number>,
  latestLogged: ReadonlyMap<string, number>,
  today: string,
): ProgressLogEntry[] {
  const rows: ProgressLogEntry[] = [];
  for (const [goalId, value] of progress) {
    const rounded = roundHalfUp(value, 1);
    if (latestLogged.get(goalId) !== rounded)
      rows.push({ goal_id: goalId, date: today, progress: rounded });
  }
  return rows;
}

/** The goal panel shows the last ten logged days. */
export const HISTORY_LENGTH = 10;
