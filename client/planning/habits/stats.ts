import { daysBetween, isoWeekday } from "@data/days";
import { roundHalfUp } from "@data/numbers";
import { isScheduledOnWeekday } from "./schedule";
import type { Schedule } from "./model";

/**
 * Statistics of one habit on a day T: streak with its weekly insurance, come-back hint,
 * completion rate over 30 days and this week's count.
 *
 * Invariants:
 * - Days are whole calendar days counted backwards from T ("back offsets": T is 0, yesterday 1),
 *   so month and year ends and daylight-saving changes never make a day shorter or longer.
 * - Weeks are ISO weeks, Monday to Sunday; week 0 is T's week, week 1 the one before.
 * - An unticked T is never a miss: it neither breaks the streak nor lowers the rate.
 * - Nothing before the creation day C counts. A habit whose C (a UTC date) falls after T (the
 *   user's local day, west of UTC in the evening) counts from T, so a tick today always counts.
 * - Only the ticks handed in count; the list loads the last 371 days, so older scheduled days
 *   read as misses and end a streak there.
 */

/** How far back the streak of a daily or weekdays habit is walked. */
export const STREAK_WALK_DAYS = 3660;
/** The window of the completion rate, T included. */
export const RATE_DAYS = 30;

export interface HabitStats {
  /** Days for daily and weekdays habits, weeks for times-per-week habits. */
  streak: number;
  streakUnit: "days" | "weeks";
  /** This week's forgiven miss has been spent (daily and weekdays habits only). */
  insuranceUsed: boolean;
  /** "Come back today — the streak will continue" applies. */
  comeBack: boolean;
  /** Completion over the last 30 days, 0 … 1. */
  rate30: number;
  /** Ticked days in T's ISO week. */
  weekDone: number;
  scheduledToday: boolean;
  doneToday: boolean;
}

export interface HabitStatsInput {
  schedule: Schedule;
  /** The ticked days (done = 1) as YYYY-MM-DD. */
  ticked: Iterable<string>;
  today: string;
  /** The habit's `created_at`; its first ten characters are the creation day. */
  createdAt: string;
  streaksEnabled: boolean;
}

/** Back offset of T's creation day, at least 0; the walk's bound when it cannot be read. */
function creationOffset(createdAt: string, today: string): number {
  const back = daysBetween(createdAt.slice(0, 10), today);
  if (!Number.isFinite(back)) return STREAK_WALK_DAYS;
  return Math.max(0, back);
}

export function habitStats(input: HabitStatsInput): HabitStats {
  const { schedule, today, streaksEnabled } = input;
  const todayWeekday = isoWeekday(today);
  const weekdayAt = (back: number) => ((((todayWeekday - 1 - back) % 7) + 7) % 7) + 1;
  const weekAt = (back: number) => Math.floor((back + 7 - todayWeekday) / 7);
  const scheduledAt = (back: number) => isScheduledOnWeekday(schedule, weekdayAt(back));

  const ticked = new Set<number>();
  for (const day of input.ticked) {
    const back = daysBetween(day, today);
    if (Number.isFinite(back)) ticked.add(back);
  }
  const created = creationOffset(input.createdAt, today);

  let weekDone = 0;
  for (const back of ticked) if (weekAt(back) === 0) weekDone += 1;

  const base = {
    weekDone,
    scheduledToday: scheduledAt(0),
    doneToday: ticked.has(0),
  };

  if (schedule.type === "times_per_week") {
    const times = schedule.times;
    const lastRateDay = Math.min(RATE_DAYS - 1, created);
    let tickedInWindow = 0;
    for (const back of ticked) if (back >= 0 && back <= lastRateDay) tickedInWindow += 1;
    const span = Math.min(RATE_DAYS, Math.max(1, created + 1));
    const expected = Math.max(1, roundHalfUp((times * span) / 7));
    return {
      ...base,
      streak: weekStreak(ticked, weekAt, times, weekAt(created)),
      streakUnit: "weeks",
      insuranceUsed: false,
      comeBack: false,
      rate30: Math.min(1, tickedInWindow / expected),
    };
  }

  let expected = 0;
  let done = 0;
  for (let back = 0; back <= Math.min(RATE_DAYS - 1, created); back += 1) {
    if (!scheduledAt(back)) continue;
    if (ticked.has(back)) {
      expected += 1;
      done += 1;
    } else if (back > 0) {
      expected += 1;
    }
  }

  let streak = 0;
  let insuranceUsed = false;
  const forgivenWeeks = new Set<number>();
  for (let back = 0; back <= Math.min(STREAK_WALK_DAYS - 1, created); back += 1) {
    if (!scheduledAt(back)) continue;
    if (ticked.has(back)) {
      streak += 1;
      continue;
    }
    if (back === 0) continue;
    const week = weekAt(back);
    if (forgivenWeeks.has(week)) break;
    forgivenWeeks.add(week);
    if (week === 0) insuranceUsed = true;
  }

  let comeBack = false;
  if (streaksEnabled && base.scheduledToday && !base.doneToday && streak > 0) {
    for (let back = 1; back <= Math.min(STREAK_WALK_DAYS - 1, created); back += 1) {
      if (!scheduledAt(back)) continue;
      comeBack = !ticked.has(back);
      break;
    }
  }

  return {
    ...base,
    streak,
    streakUnit: "days",
    insuranceUsed,
    comeBack,
    rate30: expected === 0 ? 0 : Math.min(1, done / expected),
  };
}

/** Weeks in a row with at least `times` ticks; the unfinished current week never breaks it. */
function weekStreak(
  ticked: ReadonlySet<number>,
  weekAt: (back: number) => number,
  times: number,
  creationWeek: number,
): number {
  const perWeek = new Map<number, number>();
  for (const back of ticked) {
    const week = weekAt(back);
    if (week >= 0) perWeek.set(week, (perWeek.get(week) ?? 0) + 1);
  }
  let streak = (perWeek.get(0) ?? 0) >= times ? 1 : 0;
  for (let week = 1; week <= creationWeek; week += 1) {
    if ((perWeek.get(week) ?? 0) < times) break;
    streak += 1;
  }
  return streak;
}

/** The rate as the page shows it: a whole percentage, halves upwards. */
export const ratePercent = (rate: number): number => roundHalfUp(rate * 100);
