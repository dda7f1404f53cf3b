import { addDays, isCalendarDate, isoWeekStart, lastDayOfMonth } from "@data/days";
import { localDayOf } from "@data/localDay";
import { instantOfWallTime } from "@data/zonedTime";
import type { Totals } from "@finance/rates";
import type { TimeFigures } from "@planning/calendar/calendarReads";
import type {
  ActivityGroup,
  DiaryFigures,
  GoalCounts,
  StatisticsRepository,
  WeightChange,
} from "./statisticsRepository";

/**
 * The account's month at a glance, computed in one pass when the tab opens; nothing is stored.
 *
 * Invariants:
 * - Periods are local to the user's zone: the month runs from its first day's midnight to the
 *   midnight after its last day, the week from Monday's midnight to the next Monday's.
 * - The streak counts back from today when today has a record, else from yesterday.
 */

export interface Periods {
  today: string;
  /** "YYYY-MM" */
  month: string;
  monthFirst: string;
  monthLast: string;
  monthWindow: { start: string; end: string };
  weekWindow: { start: string; end: string };
}

export function periodsAt(now: Date, timeZone: string): Periods {
  const today = localDayOf(now, timeZone);
  const month = today.slice(0, 7);
  const monthFirst = `${month}-01`;
  const monthLast = lastDayOfMonth(month);
  const monday = isoWeekStart(today);
  const at = (day: string) => instantOfWallTime(day, "00:00", timeZone);
  return {
    today,
    month,
    monthFirst,
    monthLast,
    monthWindow: { start: at(monthFirst), end: at(addDays(monthLast, 1)) },
    weekWindow: { start: at(monday), end: at(addDays(monday, 7)) },
  };
}

export interface Streak {
  current: number;
  longest: number;
  total: number;
}

/** `dates` need not be sorted or distinct; texts that are not dates are ignored. */
export function streakOf(dates: readonly string[], today: string): Streak {
  const set = new Set(dates.filter(isCalendarDate));
  let current = 0;
  for (
    let day = set.has(today) ? today : addDays(today, -1);
    set.has(day);
    day = addDays(day, -1)
  ) {
    current += 1;
  }
  let longest = 0;
  let run = 0;
  let previous: string | null = null;
  for (const day of [...set].sort()) {
    run = previous !== null && addDays(previous, 1) === day ? run + 1 : 1;
    longest = Math.max(longest, run);
    previous = day;
  }
  return { current, longest, total: set.size };
}

export interface AccountStatistics {
  periods: Periods;
  streak: Streak;
  goals: GoalCounts;
  tasksDone: number;
  goalTime: { week: TimeFigures; month: TimeFigures };
  activity: ActivityGroup[];
  weight: WeightChange | null;
  finance: Totals & { currency: string };
  diary: DiaryFigures;
}

export interface StatisticsSources {
  statistics: StatisticsRepository;
  timeZone(): Promise<string>;
  /** Time figures of each window, from one read of the calendar. */
  timeFiguresOf(windows: readonly { start: string; end: string }[]): Promise<TimeFigures[]>;
  totalsBetween(from: string, to: string): Promise<Totals & { currency: string }>;
}

const noTime: TimeFigures = { planned: 0, goal: 0, direct: 0, share: 0 };

export async function loadStatistics(
  sources: StatisticsSources,
  now = new Date(),
): Promise<AccountStatistics> {
  const periods = periodsAt(now, await sources.timeZone());
  const { monthFirst: from, monthLast: to } = periods;
  const [dates, goals, tasksDone, goalTimes, activity, weight, finance, diary] = await Promise.all([
    sources.statistics.activeDates(),
    sources.statistics.goals(periods.month, periods.month.slice(0, 4)),
    sources.statistics.tasksDone(from, to),
    sources.timeFiguresOf([periods.weekWindow, periods.monthWindow]),
    sources.statistics.activity(from, to),
    sources.statistics.weightChange(from, to),
    sources.totalsBetween(from, to),
    sources.statistics.diary(from, to),
  ]);
  return {
    periods,
    streak: streakOf(dates, periods.today),
    goals,
    tasksDone,
    goalTime: { week: goalTimes[0] ?? noTime, month: goalTimes[1] ?? noTime },
    activity,
    weight,
    finance,
    diary,
  };
}
