import type { Task } from "./model";

/** What a task row shows at its right end; `date` is null when only the time (or nothing) shows. */
export interface DueLabel {
  date: string | null;
  /** Whether the date needs its year (it is not in the current year). */
  withYear: boolean;
  time: string | null;
  overdue: boolean;
}

export function dueLabel(
  task: Pick<Task, "due_date" | "due_time" | "status">,
  today: string,
): DueLabel | null {
  if (task.due_date === null) return null;
  if (task.due_date === today) {
    return task.due_time === null
      ? null
      : { date: null, withYear: false, time: task.due_time, overdue: false };
  }
  return {
    date: task.due_date,
    withYear: task.due_date.slice(0, 4) !== today.slice(0, 4),
    time: task.due_time,
    overdue: task.status === "open" && task.due_date < today,
  };
}
