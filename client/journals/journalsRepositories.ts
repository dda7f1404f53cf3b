import type { DbAdapter } from "@data/adapter";
import { repositoryKey, type RepositoryFactory } from "@data/repositories";
import { type SettingsRepository, settingsRepositoryKey } from "@data/settings/settingsRepository";
import type { RepositoryClock } from "@data/tableRepository";
import { createDiaryRepository, type DiaryRepository } from "./diaryRepository";
import { createJournalsRepository, type JournalsRepository } from "./journalsRepository";
import { createWorkoutReads, type WorkoutReads } from "./workoutReads";

/** Everything the diary and the journal screens read and write. */
export interface JournalsRepositories {
  journals: JournalsRepository;
  diary: DiaryRepository;
  workouts: WorkoutReads;
  /** The time zone decides "today"; the diary's vocabularies live in settings. */
  settings: Pick<SettingsRepository, "get" | "set">;
}

export function createJournalsRepositories(
  db: DbAdapter,
  settings: Pick<SettingsRepository, "get" | "set">,
  clock?: RepositoryClock,
): JournalsRepositories {
  return {
    journals: createJournalsRepository(db, clock),
    diary: createDiaryRepository(db, clock),
    workouts: createWorkoutReads(db),
    settings,
  };
}

export const journalsRepositoriesKey = repositoryKey<JournalsRepositories>("journals");

export const journalsRepositoriesFactory: RepositoryFactory<JournalsRepositories> = {
  key: journalsRepositoriesKey,
  create: (db, others) => createJournalsRepositories(db, others.get(settingsRepositoryKey)),
};
