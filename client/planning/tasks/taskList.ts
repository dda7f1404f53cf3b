import { localDayOf } from "@data/localDay";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { nowTimestamp } from "@data/time";
import type { Task } from "./model";
import type { TaskPatch } from "./tasksRepository";
import type { TasksRepositories } from "./tasksRepositories";
import { quickEntryValues, type QuickAddFields } from "./tasksRepository";
import type { EntryLanguage } from "./quickEntry";

/** What the tasks page draws from: the listed tasks and the person's local day. */
export interface TaskList {
  tasks: Task[];
  today: string;
}

export async function loadTaskList(
  repositories: Pick<TasksRepositories, "tasks" | "settings">,
  now: Date = new Date(),
): Promise<TaskList> {
  const [zone, tasks] = await Promise.all([
    repositories.settings.get("user.tz"),
    repositories.tasks.list(now),
  ]);
  return { tasks, today: localDayOf(now, effectiveTimeZone(zone)) };
}

/** The list with a task being created, as the quick add will store it. */
export function listWithEntry(
  list: TaskList,
  entry: { id: string; text: string; fields: QuickAddFields; language: EntryLanguage },
  now: string = nowTimestamp(),
): TaskList {
  const values = quickEntryValues(entry.text, list.today, entry.fields, entry.language);
  const task: Task = {
    note: null,
    due_date: null,
    due_time: null,
    priority: 0,
    goal_id: null,
    area: null,
    ...values,
    title: values.title.trim(),
    id: entry.id,
    status: "open",
    done_at: null,
    sort: 0,
    origin_ref: null,
    created_at: now,
    updated_at: now,
    deleted_at: null,
  };
  return { ...list, tasks: [...list.tasks, task] };
}

/** The list with one task changed, or without it when `patch` is null (removed). */
export function listWithChange(list: TaskList, id: string, patch: TaskPatch | null): TaskList {
  return {
    ...list,
    tasks:
      patch === null
        ? list.tasks.filter((task) => task.id !== id)
        : list.tasks.map((task) => (task.id === id ? { ...task, ...patch } : task)),
  };
}
