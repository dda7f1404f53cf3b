import type { DbAdapter } from "@data/adapter";
import { repositoryKey, type RepositoryFactory } from "@data/repositories";
import { type SettingsRepository, settingsRepositoryKey } from "@data/settings/settingsRepository";
import { type RepositoryClock, systemClock } from "@data/tableRepository";
import { createGoalItemsRepository, type GoalItemsRepository } from "./goalItemsRepository";
import { createGoalsRepository, type GoalsRepository } from "./goalsRepository";
import { type BusinessReads, createBusinessReads } from "@business/businessReads";
import { createFinanceReads, type FinanceReads } from "@finance/financeReads";
import { createHealthReads, type HealthReads } from "@health/healthReads";
import type { CalendarReads } from "@planning/calendar/calendarReads";
import { deferredCalendarReads } from "@planning/calendar/deferredReads";
import { createHabitReads, type HabitReads } from "@planning/habits/habitReads";
import { createProgressRepository, type ProgressRepository } from "./progressRepository";

/** Everything the goal screens read and write, one repository per concern. */
export interface GoalsRepositories {
  goals: GoalsRepository;
  items: GoalItemsRepository;
  progress: ProgressRepository;
  /** Reads of other domains' tables: linked figures and habit titles. */
  health: HealthReads;
  habits: HabitReads;
  /** Income and category expenses in the main currency, and the categories to link to. */
  finance: FinanceReads;
  /** A business's revenue and profit, and the businesses to link to. */
  business: BusinessReads;
  /** Time planned for goals in the calendar. */
  calendar: CalendarReads;
  /** The user's time zone decides which day "today" is. */
  settings: Pick<SettingsRepository, "get">;
}

export function createGoalsRepositories(
  db: DbAdapter,
  settings: Pick<SettingsRepository, "get">,
  clock: RepositoryClock = systemClock,
): GoalsRepositories {
  return {
    goals: createGoalsRepository(db, clock),
    items: createGoalItemsRepository(db, clock),
    progress: createProgressRepository(db),
    health: createHealthReads(db),
    habits: createHabitReads(db),
    finance: createFinanceReads(db, () => settings.get("finance.main_currency")),
    business: createBusinessReads(db),
    calendar: deferredCalendarReads(db, settings),
    settings,
  };
}

export const goalsRepositoriesKey = repositoryKey<GoalsRepositories>("goals");

export const goalsRepositoriesFactory: RepositoryFactory<GoalsRepositories> = {
  key: goalsRepositoriesKey,
  create: (db, others) => createGoalsRepositories(db, others.get(settingsRepositoryKey)),
};
