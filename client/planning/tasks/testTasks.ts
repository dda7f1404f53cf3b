import type { Task } from "./model";

/** A task with plain defaults, for tests. */
export function testTask(fields: Partial<Task> = {}): Task {
  return {
    id: "t1",
    title: "Задача",
    note: null,
    due_date: null,
    due_time: null,
    priority: 0,
    status: "open",
    done_at: null,
    goal_id: null,
    area: null,
    sort: 0,
    origin_ref: null,
    created_at: "2026-11-01T10:00:00.000Z",
    updated_at: "2026-11-01T10:00:00.000Z",
    deleted_at: null,
    ...fields,
  };
}
