import { type Habit, type HabitValues, type ScheduleType } from "./model";
import { DEFAULT_TIMES_PER_WEEK, DEFAULT_WEEKDAYS, readSchedule, scheduleJson } from "./schedule";

/**
 * The habit dialog's fields as typed, and what saving writes.
 *
 * Invariants:
 * - Save is possible when the trimmed name is not empty and, for a weekdays schedule, at least
 *   one day is chosen.
 * - Times a week is kept within 1–7; a text that is not a whole number reads as 3.
 * - A reminder is stored only as a real time of day HH:MM; anything else stores none.
 * - Switching the schedule type keeps the other type's choice, so switching back loses nothing.
 */
export interface HabitDraft {
  title: string;
  min: string;
  scheduleType: ScheduleType;
  weekdays: readonly number[];
  times: string;
  /** "" for no goal. */
  goalId: string;
  remind: string;
  streaks: boolean;
}

export function draftOf(habit: Habit | null): HabitDraft {
  if (!habit) {
    return {
      title: "",
      min: "",
      scheduleType: "daily",
      weekdays: DEFAULT_WEEKDAYS,
      times: String(DEFAULT_TIMES_PER_WEEK),
      goalId: "",
      remind: "",
      streaks: true,
    };
  }
  const schedule = readSchedule(habit.schedule_type, habit.schedule_json);
  return {
    title: habit.title,
    min: habit.min_version ?? "",
    scheduleType: habit.schedule_type,
    weekdays: schedule.type === "weekdays" ? schedule.days : DEFAULT_WEEKDAYS,
    times: String(schedule.type === "times_per_week" ? schedule.times : DEFAULT_TIMES_PER_WEEK),
    goalId: habit.goal_id ?? "",
    remind: habit.remind_at ?? "",
    streaks: habit.streaks_enabled,
  };
}

/** 1–7; what cannot be read as a whole number is the default 3. */
export function timesPerWeek(text: string): number {
  const value = Number(text.trim());
  if (text.trim() === "" || !Number.isInteger(value)) return DEFAULT_TIMES_PER_WEEK;
  return Math.min(7, Math.max(1, value));
}

const TIME_OF_DAY = /^([01]\d|2[0-3]):[0-5]\d$/;

export const reminderOf = (text: string): string | null =>
  TIME_OF_DAY.test(text.trim()) ? text.trim() : null;

export function canSave(draft: HabitDraft): boolean {
  if (draft.title.trim() === "") return false;
  return draft.scheduleType !== "weekdays" || draft.weekdays.length > 0;
}

export function toggledWeekday(days: readonly number[], day: number): number[] {
  return days.includes(day)
    ? days.filter((chosen) => chosen !== day)
    : [...days, day].sort((a, b) => a - b);
}

/** What saving writes; the archive flag is the habit's own (false for a new one). */
export function habitValuesOf(draft: HabitDraft, archived: boolean): HabitValues {
  const min = draft.min.trim();
  let json: string | null = null;
  if (draft.scheduleType === "weekdays") {
    json = scheduleJson({ type: "weekdays", days: draft.weekdays });
  } else if (draft.scheduleType === "times_per_week") {
    json = scheduleJson({ type: "times_per_week", times: timesPerWeek(draft.times) });
  }
  return {
    title: draft.title.trim(),
    min_version: min === "" ? null : min,
    schedule_type: draft.scheduleType,
    schedule_json: json,
    goal_id: draft.goalId === "" ? null : draft.goalId,
    remind_at: reminderOf(draft.remind),
    streaks_enabled: draft.streaks,
    archived,
  };
}
