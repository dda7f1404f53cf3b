import { useQuery } from "@tanstack/react-query";
import { runMutation } from "@data/queryClient";
import { useGoalsRepositories } from "@planning/goals/useGoalQueries";
import { loadMonthGoals } from "./monthGoals";
import { addDays, firstDayOfMonth, lastDayOfMonth, monthOf } from "@data/days";
import { localDayOf } from "@data/localDay";
import { useRepositories } from "@data/repositoryContext";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { useSetting } from "@data/settings/useSettings";
import type { CalendarScope } from "@planning/calendar/calendarReads";
import { todayOccurrence } from "./calendarSeam";
import { localDaysWindow } from "./dayBounds";
import { todayKeys } from "./todayKeys";
import { type TodayRepositories, todayRepositoriesKey } from "./todayRepositories";

export function useTodayRepositories(): TodayRepositories {
  return useRepositories(todayRepositoriesKey);
}

/** The user's zone and today's date in it, as of this render. */
export function useTodayClock(): { today: string; timeZone: string } {
  const zone = useSetting("user.tz");
  const timeZone = effectiveTimeZone(zone.value);
  return { today: localDayOf(new Date(), timeZone), timeZone };
}

/**
 * Occurrences from local midnight of `first` to the end of `last`: of visible calendars, or with
 * `scope` "all" of hidden ones too (free time counts every calendar).
 */
export function useOccurrences(
  first: string,
  last: string,
  timeZone: string,
  scope: CalendarScope = "visible",
) {
  const { calendar } = useTodayRepositories();
  const { from, to } = localDaysWindow(first, last, timeZone);
  return useQuery({
    queryKey: todayKeys.occurrences(from, to, scope),
    queryFn: async () => (await calendar.occurrencesBetween(from, to, scope)).map(todayOccurrence),
  });
}

export interface MoneyFigures {
  currency: string;
  spentToday: number;
  spentMonth: number;
  incomeMonth: number;
}

/** Today's and the month's spending and income, in major units of the main currency. */
export function useMoney(today: string) {
  const { finance } = useTodayRepositories();
  return useQuery({
    queryKey: todayKeys.money(today),
    queryFn: async (): Promise<MoneyFigures> => {
      const month = monthOf(today);
      const [from, to] = [firstDayOfMonth(month), lastDayOfMonth(month)];
      const [currency, spentToday, spentMonth, incomeMonth] = await Promise.all([
        finance.mainCurrency(),
        finance.expenseTotal(today, today),
        finance.expenseTotal(from, to),
        finance.incomeTotal(from, to),
      ]);
      return { currency, spentToday, spentMonth, incomeMonth };
    },
  });
}

export interface WeekFacts {
  weightAtSunday: number | null;
  weightAtPreviousSunday: number | null;
  currency: string;
  expense: number;
  income: number;
  dailyMoods: (number | null)[];
}

/** The week's facts from health, finance and the diary. */
export function useWeekFacts(monday: string) {
  const { finance, health, diary } = useTodayRepositories();
  return useQuery({
    queryKey: todayKeys.week(monday),
    queryFn: async (): Promise<WeekFacts> => {
      const sunday = addDays(monday, 6);
      const [weightAtSunday, weightAtPreviousSunday, currency, expense, income, days] =
        await Promise.all([
          health.weightOnOrBefore(sunday),
          health.weightOnOrBefore(addDays(monday, -1)),
          finance.mainCurrency(),
          finance.expenseTotal(monday, sunday),
          finance.incomeTotal(monday, sunday),
          diary.daysBetween(monday, sunday),
        ]);
      return {
        weightAtSunday,
        weightAtPreviousSunday,
        currency,
        expense,
        income,
        dailyMoods: days.map((day) => day.mood),
      };
    },
  });
}

export function useWeeklyReview(monday: string) {
  const { weeklyReviews } = useTodayRepositories();
  return useQuery({
    queryKey: todayKeys.review(monday),
    queryFn: () => weeklyReviews.forWeek(monday),
  });
}

/** The goals card's own read: the month's first active goals and their progress only. */
export function useMonthGoals() {
  const repositories = useGoalsRepositories();
  return useQuery({
    queryKey: todayKeys.monthGoals,
    queryFn: ({ client }) =>
      loadMonthGoals(repositories, {
        run: (write, staleKeys) => runMutation(client, { domain: "goals", staleKeys }, write),
      }),
  });
}

/** The rows of the today and inbox cards. */
export function useDayTasks() {
  const { tasks } = useTodayRepositories();
  return useQuery({ queryKey: todayKeys.dayTasks, queryFn: () => tasks.dayTasks() });
}

/** The habits card's rows: the habits not archived, with their statistics for today. */
export function useDayHabits() {
  const { habits } = useTodayRepositories();
  return useQuery({ queryKey: todayKeys.dayHabits, queryFn: () => habits.dayHabits() });
}
