import type { DbAdapter } from "@data/adapter";
import { repositoryKey, type RepositoryFactory } from "@data/repositories";
import { type SettingsRepository, settingsRepositoryKey } from "@data/settings/settingsRepository";
import type { RepositoryClock } from "@data/tableRepository";
import { type ChatRepository, createChatRepository } from "./chat/chatRepository";
import { createDiaryRepository, type DiaryRepository } from "./diaryRepository";
import { createJournalsRepository, type JournalsRepository } from "./journalsRepository";
import { createWorkoutDayReads, type WorkoutDayReads } from "@health/healthReads";

/** Everything the diary and the journal screens read and write. */
export interface JournalsRepositories {
  journals: JournalsRepository;
  diary: DiaryRepository;
  /** The companion's and the journals' conversations. */
  chats: ChatRepository;
  /** The days with a workout, which the mood links count as a tag. */
  workouts: WorkoutDayReads;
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
    chats: createChatRepository(db, clock),
    workouts: createWorkoutDayReads(db),
    settings,
  };
}

export const journalsRepositoriesKey = repositoryKey<JournalsRepositories>("journals");

export const journalsRepositoriesFactory: RepositoryFactory<JournalsRepositories> = {
  key: journalsRepositoriesKey,
  create: (db, others) => createJournalsRepositories(db, others.get(settingsRepositoryKey)),
};
