import { addDays, localDayOf } from "@data/days";
import { isScheduledOnWeekday } from "@planning/habits/schedule";
import type { Schedule } from "@planning/habits/model";

/**
 * The figures of the weekly review, as plain values; the dialog only formats them.
 * A week is Monday to Sunday of local days in the user's time zone.
 */

export function weekDays(monday: string): string[] {
  return Array.from({ length: 7 }, (_, i) => addDays(monday, i));
}

/** Listed tasks completed within the week, by the local date of `done_at`. */
export function tasksDoneInWeek(
  tasks: readonly { done_at: string | null }[],
  monday: string,
  timeZone: string,
): number {
  const sunday = addDays(monday, 6);
  return tasks.filter((task) => {
    if (task.done_at === null) return false;
    const day = localDayOf(task.done_at, timeZone);
    return day >= monday && day <= sunday;
  }).length;
}

export interface WeekHabit {
  schedule: Schedule;
  ticked: ReadonlySet<string>;
  archived: boolean;
}

/** Ticked ÷ scheduled × 100 over the week, rounded; null when nothing was scheduled. */
export function habitsRate(habits: readonly WeekHabit[], monday: string): number | null {
  let scheduled = 0;
  let ticked = 0;
  for (const habit of habits) {
    if (habit.archived) continue;
    weekDays(monday).forEach((day, index) => {
      // Times-per-week habits may be done on any day, so every day counts.
      if (!isScheduledOnWeekday(habit.schedule, index + 1)) return;
      scheduled += 1;
      if (habit.ticked.has(day)) ticked += 1;
    });
  }
  return scheduled === 0 ? null : Math.round((ticked / scheduled) * 100);
}

export type WeightFigure =
  { kind: "change"; kg: number } | { kind: "latest"; kg: number } | { kind: "none" };

const tenth = (value: number) => Math.round(value * 10) / 10;

/** End-of-Sunday weight minus end-of-previous-Sunday weight; the latest alone when one is missing. */
export function weightFigure(
  atSunday: number | null,
  atPreviousSunday: number | null,
): WeightFigure {
  if (atSunday !== null && atPreviousSunday !== null) {
    // Rounded once at the end: 0.1 + 0.2 must not show as 0.30000000000000004.
    return { kind: "change", kg: tenth(atSunday - atPreviousSunday) + 0 };
  }
  if (atSunday !== null) return { kind: "latest", kg: atSunday };
  return { kind: "none" };
}

/** The mean of the daily average moods, rounded to 0.1; null without any. */
export function moodMean(dailyMoods: readonly (number | null)[]): number | null {
  const moods = dailyMoods.filter((mood): mood is number => mood !== null);
  if (moods.length === 0) return null;
  return tenth(moods.reduce((sum, mood) => sum + mood, 0) / moods.length);
}

/** "−expenses / +income", each sign only when its amount is not zero. */
export function moneyFigure(
  expense: string,
  expenseIsZero: boolean,
  income: string,
  incomeIsZero: boolean,
) {
  return `${expenseIsZero ? "" : "−"}${expense} / ${incomeIsZero ? "" : "+"}${income}`;
}
