/** Row types and value sets of the habits domain. */

export const SCHEDULE_TYPES = ["daily", "weekdays", "times_per_week"] as const;
export type ScheduleType = (typeof SCHEDULE_TYPES)[number];

/** ISO weekday numbers, Monday = 1 … Sunday = 7. */
export const WEEKDAYS = [1, 2, 3, 4, 5, 6, 7] as const;

/** What a schedule column pair reads as (see ./schedule for the reading rules). */
export type Schedule =
  | { type: "daily" }
  | { type: "weekdays"; days: readonly number[] }
  | { type: "times_per_week"; times: number };

export interface Habit {
  id: string;
  title: string;
  min_version: string | null;
  schedule_type: ScheduleType;
  schedule_json: string | null;
  goal_id: string | null;
  remind_at: string | null;
  streaks_enabled: boolean;
  archived: boolean;
  sort: number;
  created_at: string;
  updated_at: string;
}

/** The columns a screen writes; `sort` is the repository's business. */
export interface HabitValues {
  title: string;
  min_version: string | null;
  schedule_type: ScheduleType;
  schedule_json: string | null;
  goal_id: string | null;
  remind_at: string | null;
  streaks_enabled: boolean;
  archived: boolean;
}

export const HABIT_COLUMNS = [
  "title",
  "min_version",
  "schedule_type",
  "schedule_json",
  "goal_id",
  "remind_at",
  "streaks_enabled",
  "archived",
  "sort",
] as const;

/** How many days of ticks the habit list loads: the year grid's 53 weeks. */
export const LOADED_DAYS = 371;
