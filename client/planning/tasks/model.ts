import { GOAL_AREAS, type GoalArea } from "@planning/goals/model";

/** Task rows and the value sets they draw from, shared by the tasks logic, repository and screens. */

export const TASK_STATUSES = ["open", "done"] as const;
export type TaskStatus = (typeof TASK_STATUSES)[number];

/** 0 none, 1 low, 2 medium, 3 high. */
export const TASK_PRIORITIES = [0, 1, 2, 3] as const;
export type TaskPriority = (typeof TASK_PRIORITIES)[number];

/** Tasks take the life areas of goals. */
export const TASK_AREAS = GOAL_AREAS;
export type TaskArea = GoalArea;

/** The groups of the tasks page, in display order. */
export const TASK_GROUPS = ["overdue", "today", "tomorrow", "later", "someday", "done"] as const;
export type TaskGroup = (typeof TASK_GROUPS)[number];

export interface Task {
  id: string;
  title: string;
  note: string | null;
  /** YYYY-MM-DD, or null for no due date. */
  due_date: string | null;
  /** HH:MM; only ever set together with a due date. */
  due_time: string | null;
  priority: TaskPriority;
  status: TaskStatus;
  /** When the task was completed; null while it is open. */
  done_at: string | null;
  goal_id: string | null;
  area: TaskArea | null;
  sort: number;
  /** The chat-bot message the task came from; null for tasks entered in the app. */
  origin_ref: string | null;
  created_at: string;
  updated_at: string;
  deleted_at: string | null;
}

export type TaskFields = Omit<Task, "id" | "created_at" | "updated_at" | "deleted_at">;

/** Every writable column of `tasks`; `id` and the timestamps are managed by the base. */
export const TASK_COLUMNS = [
  "title",
  "note",
  "due_date",
  "due_time",
  "priority",
  "status",
  "done_at",
  "goal_id",
  "area",
  "sort",
  "origin_ref",
] as const satisfies readonly (keyof TaskFields)[];

export function isTaskPriority(value: unknown): value is TaskPriority {
  return value === 0 || value === 1 || value === 2 || value === 3;
}

/** Done tasks stay listed this many days after completion. */
export const DONE_VISIBLE_DAYS = 14;
