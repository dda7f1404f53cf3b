import type { DbAdapter } from "@data/adapter";
import { repositoryKey, type RepositoryFactory } from "@data/repositories";
import { type SettingsRepository, settingsRepositoryKey } from "@data/settings/settingsRepository";
import { type RepositoryClock, systemClock } from "@data/tableRepository";
import { createGoalChoiceReads, type GoalChoiceReads } from "./goalChoices";
import { createHabitsRepository, type HabitsRepository } from "./habitsRepository";

/** Everything the habit screens read and write. */
export interface HabitsRepositories {
  habits: HabitsRepository;
  goals: GoalChoiceReads;
  /** The user's time zone decides which day "today" is. */
  settings: Pick<SettingsRepository, "get">;
}

export function createHabitsRepositories(
  db: DbAdapter,
  settings: Pick<SettingsRepository, "get">,
  clock: RepositoryClock = systemClock,
): HabitsRepositories {
  return {
    habits: createHabitsRepository(db, clock),
    goals: createGoalChoiceReads(db),
    settings,
  };
}

export const habitsRepositoriesKey = repositoryKey<HabitsRepositories>("habits");

export const habitsRepositoriesFactory: RepositoryFactory<HabitsRepositories> = {
  key: habitsRepositoriesKey,
  create: (db, others) => createHabitsRepositories(db, others.get(settingsRepositoryKey)),
};
