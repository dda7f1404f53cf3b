import { isoWeekday } from "@data/days";
import type { Schedule, ScheduleType } from "./model";

/**
 * Reading and writing a habit's schedule.
 *
 * Invariants:
 * - A weekdays list that is not JSON or not an array reads as empty; entries that are not
 *   integers 1–7 are dropped; what remains is sorted and without repeats.
 * - A times-per-week value that cannot be read, or is not an integer 1–7, reads as 3.
 * - A times-per-week habit counts as scheduled on every day (its target is per week).
 */

export const DEFAULT_TIMES_PER_WEEK = 3;
export const DEFAULT_WEEKDAYS: readonly number[] = [1, 2, 3, 4, 5];

const isWeekday = (value: unknown): value is number =>
  typeof value === "number" && Number.isInteger(value) && value >= 1 && value <= 7;

function parseJson(text: string | null): unknown {
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

export function readSchedule(type: ScheduleType, json: string | null): Schedule {
  if (type === "weekdays") {
    const parsed = parseJson(json);
    const days = Array.isArray(parsed) ? parsed.filter(isWeekday) : [];
    return { type, days: [...new Set(days)].sort((a, b) => a - b) };
  }
  if (type === "times_per_week") {
    const parsed = parseJson(json);
    const times =
      parsed !== null && typeof parsed === "object" && !Array.isArray(parsed)
        ? (parsed as { times?: unknown }).times
        : undefined;
    return { type, times: isWeekday(times) ? times : DEFAULT_TIMES_PER_WEEK };
  }
  return { type: "daily" };
}

/** Whether the habit is due on a day of the given ISO weekday. */
export function isScheduledOnWeekday(schedule: Schedule, weekday: number): boolean {
  return schedule.type !== "weekdays" || schedule.days.includes(weekday);
}

export function isScheduledOn(schedule: Schedule, day: string): boolean {
  return isScheduledOnWeekday(schedule, isoWeekday(day));
}

/** The stored form of a schedule: the sorted weekday list, the times object, or null. */
export function scheduleJson(schedule: Schedule): string | null {
  if (schedule.type === "weekdays") {
    return JSON.stringify([...new Set(schedule.days)].sort((a, b) => a - b));
  }
  if (schedule.type === "times_per_week") return JSON.stringify({ times: schedule.times });
  return null;
}
