import { addDays } from "@data/days";
import type { Task, TaskFields, TaskGroup } from "./model";

/**
 * What dropping a task on a group of the tasks page does. "overdue" takes no drops; "done"
 * completes; every other group reopens a done task first, writes the due date only when it
 * changes, and keeps the time unless the date is cleared.
 */

export type TaskDrop =
  | { kind: "none" }
  | { kind: "complete" }
  | {
      kind: "update";
      patch: Partial<Pick<TaskFields, "status" | "done_at" | "due_date" | "due_time">>;
    };

/** The groups a task can be dropped on. */
export const DROP_GROUPS: readonly TaskGroup[] = ["today", "tomorrow", "later", "someday", "done"];

export function acceptsDrops(group: TaskGroup): boolean {
  return group !== "overdue";
}

export function dropOnGroup(
  task: Pick<Task, "status" | "due_date" | "due_time">,
  group: TaskGroup,
  today: string,
): TaskDrop {
  if (group === "overdue") return { kind: "none" };
  if (group === "done") return task.status === "done" ? { kind: "none" } : { kind: "complete" };

  const patch: Extract<TaskDrop, { kind: "update" }>["patch"] = {};
  if (task.status === "done") {
    patch.status = "open";
    patch.done_at = null;
  }
  const dayAfterTomorrow = addDays(today, 2);
  let dueDate: string | null;
  if (group === "today") dueDate = today;
  else if (group === "tomorrow") dueDate = addDays(today, 1);
  else if (group === "later") {
    dueDate =
      task.due_date !== null && task.due_date >= dayAfterTomorrow
        ? task.due_date
        : dayAfterTomorrow;
  } else dueDate = null;

  if (dueDate !== task.due_date) patch.due_date = dueDate;
  if (dueDate === null && task.due_time !== null) patch.due_time = null;
  return Object.keys(patch).length === 0 ? { kind: "none" } : { kind: "update", patch };
}
