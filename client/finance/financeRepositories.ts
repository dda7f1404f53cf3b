import type { DbAdapter } from "@data/adapter";
import { repositoryKey, type RepositoryFactory } from "@data/repositories";
import { type SettingsRepository, settingsRepositoryKey } from "@data/settings/settingsRepository";
import { createFinanceRepository, type FinanceRepository } from "./financeRepository";
import { createRecurringRepository, type RecurringRepository } from "./recurringRepository";

/** Everything the finance screens read and write. */
export interface FinanceRepositories {
  finance: FinanceRepository;
  recurring: RecurringRepository;
  /** The main currency and the user's time zone. */
  settings: Pick<SettingsRepository, "get">;
}

export function createFinanceRepositories(
  db: DbAdapter,
  settings: Pick<SettingsRepository, "get">,
): FinanceRepositories {
  return {
    finance: createFinanceRepository(db),
    recurring: createRecurringRepository(db),
    settings,
  };
}

export const financeRepositoriesKey = repositoryKey<FinanceRepositories>("finance");

export const financeRepositoriesFactory: RepositoryFactory<FinanceRepositories> = {
  key: financeRepositoriesKey,
  create: (db, others) => createFinanceRepositories(db, others.get(settingsRepositoryKey)),
};
