import { addDays } from "@data/days";
import { TASK_GROUPS, type Task, type TaskGroup } from "./model";

/**
 * Which group of the tasks page a task belongs to, and its place in the group.
 *
 * Invariants: every task is in exactly one group; the order is total (ties fall back to `sort`
 * and then to the id, so two renders of one list never swap rows).
 */

export type GroupedTask = Pick<Task, "status" | "due_date">;

/** `today` is the person's local calendar day. */
export function groupOf(task: GroupedTask, today: string): TaskGroup {
  if (task.status === "done") return "done";
  if (task.due_date === null) return "someday";
  if (task.due_date < today) return "overdue";
  if (task.due_date === today) return "today";
  if (task.due_date === addDays(today, 1)) return "tomorrow";
  return "later";
}

type OrderedTask = Pick<
  Task,
  "id" | "status" | "done_at" | "due_date" | "due_time" | "priority" | "sort"
>;

/** Dated before undated and, on one day, timed in time order before untimed. */
const dueKey = (task: OrderedTask) => `${task.due_date ?? "9999"}T${task.due_time ?? "99:99"}`;

const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

export function compareTasks(a: OrderedTask, b: OrderedTask): number {
  if (a.status === "done" && b.status === "done") {
    const byCompletion = byText(b.done_at ?? "", a.done_at ?? "");
    if (byCompletion !== 0) return byCompletion;
  }
  return (
    byText(dueKey(a), dueKey(b)) || b.priority - a.priority || a.sort - b.sort || byText(a.id, b.id)
  );
}

export type TaskGroups<T> = Record<TaskGroup, T[]>;

/** The tasks by group, each group in page order. */
export function groupTasks<T extends OrderedTask>(
  tasks: readonly T[],
  today: string,
): TaskGroups<T> {
  const groups = Object.fromEntries(
    TASK_GROUPS.map((group) => [group, [] as T[]]),
  ) as TaskGroups<T>;
  const tomorrow = addDays(today, 1);
  for (const task of tasks) {
    // groupOf inlined with the day after today computed once: this runs per task per render.
    let group: TaskGroup;
    if (task.status === "done") group = "done";
    else if (task.due_date === null) group = "someday";
    else if (task.due_date < today) group = "overdue";
    else if (task.due_date === today) group = "today";
    else if (task.due_date === tomorrow) group = "tomorrow";
    else group = "later";
    groups[group].push(task);
  }
  for (const group of TASK_GROUPS) groups[group].sort(compareTasks);
  return groups;
}
