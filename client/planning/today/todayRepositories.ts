import type { DbAdapter } from "@data/adapter";
import { repositoryKey, type RepositoryFactory } from "@data/repositories";
import { type SettingsRepository, settingsRepositoryKey } from "@data/settings/settingsRepository";
import { createFinanceReads, type FinanceReads } from "@finance/financeReads";
import { createHealthReads, type HealthReads } from "@health/healthReads";
import type { CalendarReads } from "@planning/calendar/calendarReads";
import { deferredCalendarReads } from "@planning/calendar/deferredReads";
import { createDiaryRepository, type DiaryRepository } from "@journals/diaryRepository";
import { createDayHabitReads, type DayHabitReads } from "./dayHabits";
import { createDayTaskReads, type DayTaskReads } from "./dayTasks";
import {
  createWeeklyReviewsRepository,
  type WeeklyReviewsRepository,
} from "./weeklyReviewsRepository";

/** What the Today page reads beyond the other domains' own hooks: reviews, money, weight, moods. */
export interface TodayRepositories {
  weeklyReviews: WeeklyReviewsRepository;
  /** The day's occurrences and their done marks. */
  calendar: CalendarReads;
  finance: FinanceReads;
  health: HealthReads;
  /** The diary entry the day summary writes and the moods the weekly review averages. */
  diary: Pick<DiaryRepository, "create" | "daysBetween">;
  settings: Pick<SettingsRepository, "get">;
  /** The day's tasks and the first undated ones, without the rest of the list. */
  tasks: DayTaskReads;
  /** The habits not archived with their last year of ticks, packed one text per habit. */
  habits: DayHabitReads;
}

export function createTodayRepositories(
  db: DbAdapter,
  settings: Pick<SettingsRepository, "get">,
): TodayRepositories {
  return {
    weeklyReviews: createWeeklyReviewsRepository(db),
    calendar: deferredCalendarReads(db, settings),
    finance: createFinanceReads(db, () => settings.get("finance.main_currency")),
    health: createHealthReads(db),
    diary: createDiaryRepository(db),
    settings,
    tasks: createDayTaskReads(db, settings),
    habits: createDayHabitReads(db, settings),
  };
}

export const todayRepositoriesKey = repositoryKey<TodayRepositories>("today");

export const todayRepositoriesFactory: RepositoryFactory<TodayRepositories> = {
  key: todayRepositoriesKey,
  create: (db, others) => createTodayRepositories(db, others.get(settingsRepositoryKey)),
};
