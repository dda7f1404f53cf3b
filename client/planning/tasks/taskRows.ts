import type { Row } from "@data/adapter";
import {
  readNumber as number,
  readOneOf,
  readOptionalText as optionalText,
  readText as text,
} from "@data/rows";
import { isOneOf } from "@planning/goals/model";
import { isTaskPriority, TASK_AREAS, TASK_STATUSES, type Task } from "./model";

/** A `tasks` row as the interface uses it; a value outside its set falls back to the default. */
export function taskFromRow(row: Row): Task {
  return {
    id: text(row.id),
    title: text(row.title),
    note: optionalText(row.note),
    due_date: optionalText(row.due_date),
    // A time needs a date (the table's check); a damaged row is read the same way.
    due_time: optionalText(row.due_date) === null ? null : optionalText(row.due_time),
    priority: isTaskPriority(row.priority) ? row.priority : 0,
    status: readOneOf(TASK_STATUSES, row.status, "open"),
    done_at: optionalText(row.done_at),
    goal_id: optionalText(row.goal_id),
    area: isOneOf(TASK_AREAS, row.area) ? row.area : null,
    sort: number(row.sort),
    origin_ref: optionalText(row.origin_ref),
    created_at: text(row.created_at),
    updated_at: text(row.updated_at),
    deleted_at: optionalText(row.deleted_at),
  };
}
