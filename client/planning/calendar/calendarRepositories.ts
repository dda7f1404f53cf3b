import type { DbAdapter } from "@data/adapter";
import { repositoryKey, type RepositoryFactory } from "@data/repositories";
import { type SettingsRepository, settingsRepositoryKey } from "@data/settings/settingsRepository";
import type { CalendarReads } from "./calendarReads";
import type { CalendarRepository } from "./calendarRepository";
import { deferredCalendarReads, deferredCalendarRepository } from "./deferredReads";
import { activeGoals, type GoalOption, goalTitle } from "./linkedGoalReads";

/** Everything the calendar screens read and write. */
export interface CalendarRepositories {
  calendar: CalendarRepository;
  reads: CalendarReads;
  goals: { active(): Promise<GoalOption[]>; byId(id: string): Promise<GoalOption | null> };
  settings: Pick<SettingsRepository, "get">;
}

export function createCalendarRepositories(
  db: DbAdapter,
  settings: Pick<SettingsRepository, "get">,
): CalendarRepositories {
  // Their code loads with the first read: the first chunk stays free of the recurrence engine.
  const calendar = deferredCalendarRepository(db);
  return {
    calendar,
    reads: deferredCalendarReads(db, settings, calendar),
    goals: { active: () => activeGoals(db), byId: (id) => goalTitle(db, id) },
    settings,
  };
}

export const calendarRepositoriesKey = repositoryKey<CalendarRepositories>("calendar");

export const calendarRepositoriesFactory: RepositoryFactory<CalendarRepositories> = {
  key: calendarRepositoriesKey,
  create: (db, others) => createCalendarRepositories(db, others.get(settingsRepositoryKey)),
};
