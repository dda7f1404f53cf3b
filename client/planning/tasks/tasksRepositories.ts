import type { DbAdapter } from "@data/adapter";
import { repositoryKey, type RepositoryFactory } from "@data/repositories";
import { type SettingsRepository, settingsRepositoryKey } from "@data/settings/settingsRepository";
import { type RepositoryClock, systemClock } from "@data/tableRepository";
import { goalsRepositoriesKey } from "@planning/goals/goalsRepositories";
import type { GoalsRepository } from "@planning/goals/goalsRepository";
import { createTasksRepository, type TasksRepository } from "./tasksRepository";

/** Everything the task screens read and write. */
export interface TasksRepositories {
  tasks: TasksRepository;
  /** The goals a task can link to, read through the goals domain. */
  goals: Pick<GoalsRepository, "list">;
  /** The user's time zone decides which day "today" is. */
  settings: Pick<SettingsRepository, "get">;
}

export function createTasksRepositories(
  db: DbAdapter,
  goals: Pick<GoalsRepository, "list">,
  settings: Pick<SettingsRepository, "get">,
  clock: RepositoryClock = systemClock,
): TasksRepositories {
  return { tasks: createTasksRepository(db, clock), goals, settings };
}

export const tasksRepositoriesKey = repositoryKey<TasksRepositories>("tasks");

export const tasksRepositoriesFactory: RepositoryFactory<TasksRepositories> = {
  key: tasksRepositoriesKey,
  create: (db, others) =>
    createTasksRepositories(
      db,
      others.get(goalsRepositoriesKey).goals,
      others.get(settingsRepositoryKey),
    ),
};
