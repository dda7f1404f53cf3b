import type { Row } from "@data/adapter";
import { readFlag, readNumber, readOneOf, readOptionalText, readText } from "@data/rows";
import { type Habit, SCHEDULE_TYPES } from "./model";

/** A `habits` row as the screens use it: flags as booleans, an unknown schedule as daily. */
export function habitFromRow(row: Row): Habit {
  return {
    id: readText(row.id),
    title: readText(row.title),
    min_version: readOptionalText(row.min_version),
    schedule_type: readOneOf(SCHEDULE_TYPES, row.schedule_type, "daily"),
    schedule_json: readOptionalText(row.schedule_json),
    goal_id: readOptionalText(row.goal_id),
    remind_at: readOptionalText(row.remind_at),
    streaks_enabled: readFlag(row.streaks_enabled),
    archived: readFlag(row.archived),
    sort: readNumber(row.sort),
    created_at: readText(row.created_at),
    updated_at: readText(row.updated_at),
  };
}
