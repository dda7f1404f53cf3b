import { wallTimeOf } from "@data/zonedTime";

/**
 * The planning day as minutes after local midnight, and the free windows in it.
 *
 * Invariants: intervals are half-open [start, end) in whole minutes within 0…1440; a window is
 * never shorter than the minimum it was asked with and never leaves [dayStart, dayEnd].
 */

export const DAY_START_MIN = 480;
export const DAY_END_MIN = 1320;
export const MORNING_MIN_WINDOW = 30;
export const PLANNER_MIN_WINDOW = 15;
/** A task with a due time occupies this long. */
export const TASK_BLOCK_MIN = 30;
export const MINUTES_PER_DAY = 1440;

export interface MinuteInterval {
  start: number;
  end: number;
}

/** "HH:MM" → minutes after midnight; null for anything else. */
export function minutesOfTime(time: string): number | null {
  const match = /^(\d{1,2}):(\d{2})$/.exec(time);
  if (!match) return null;
  const hours = Number(match[1]);
  const minutes = Number(match[2]);
  if (hours > 23 || minutes > 59) return null;
  return hours * 60 + minutes;
}

/** Minutes after midnight → "HH:MM" (1440 reads "24:00"). */
export function timeOfMinutes(minutes: number): string {
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  return `${String(h).padStart(2, "0")}:${String(m).padStart(2, "0")}`;
}

export function roundUpTo(minutes: number, step: number): number {
  return Math.ceil(minutes / step) * step;
}

/** Where `instant` falls on `day`'s local clock: 0 before the day, 1440 after it. */
export function minuteOnDay(instant: string, day: string, timeZone: string): number {
  const wall = wallTimeOf(instant, timeZone);
  if (wall.day < day) return 0;
  if (wall.day > day) return MINUTES_PER_DAY;
  return minutesOfTime(wall.time) ?? 0;
}

/** A timed span clipped to `day`, or null when it does not touch the day. */
export function clipToDay(
  span: { start: string; end: string },
  day: string,
  timeZone: string,
): MinuteInterval | null {
  const start = minuteOnDay(span.start, day, timeZone);
  const end = minuteOnDay(span.end, day, timeZone);
  return end > start ? { start, end } : null;
}

/** [t, t + 30] for every open task due on `day` at a time t. */
export function taskBlocks(
  tasks: readonly { status: string; due_date: string | null; due_time: string | null }[],
  day: string,
): MinuteInterval[] {
  const blocks: MinuteInterval[] = [];
  for (const task of tasks) {
    if (task.status !== "open" || task.due_date !== day || task.due_time === null) continue;
    const start = minutesOfTime(task.due_time);
    if (start !== null) blocks.push({ start, end: start + TASK_BLOCK_MIN });
  }
  return blocks;
}

export interface WindowOptions {
  /** The current time of day in minutes after midnight. */
  now: number;
  /** The current time is rounded up to a multiple of this. */
  step: number;
  minLength: number;
  dayStart?: number;
  dayEnd?: number;
}

/** The gaps between busy intervals from max(dayStart, now rounded up) to dayEnd. */
export function freeWindows(
  busy: readonly MinuteInterval[],
  options: WindowOptions,
): MinuteInterval[] {
  const { step, minLength, dayStart = DAY_START_MIN, dayEnd = DAY_END_MIN } = options;
  let cursor = Math.max(dayStart, roundUpTo(options.now, step));
  const windows: MinuteInterval[] = [];
  const sorted = [...busy].sort((a, b) => a.start - b.start);
  for (const interval of sorted) {
    if (cursor >= dayEnd) break;
    if (interval.end <= cursor) continue;
    if (interval.start > cursor) {
      const end = Math.min(interval.start, dayEnd);
      if (end - cursor >= minLength) windows.push({ start: cursor, end });
    }
    cursor = Math.max(cursor, interval.end);
  }
  if (dayEnd - cursor >= minLength) windows.push({ start: cursor, end: dayEnd });
  return windows;
}
