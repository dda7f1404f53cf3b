import type { DbAdapter } from "@data/adapter";
import { repositoryKey, type RepositoryFactory } from "@data/repositories";
import { type SettingsRepository, settingsRepositoryKey } from "@data/settings/settingsRepository";
import type { RepositoryClock } from "@data/tableRepository";
import { createFinanceReads, type FinanceReads } from "@finance/financeReads";
import { type BusinessRepository, createBusinessRepository } from "./businessRepository";

/** Everything the business page reads and writes. */
export interface BusinessRepositories {
  business: BusinessRepository;
  /** The rate table for the combined view in the main currency. */
  finance: Pick<FinanceReads, "ratesFor">;
  /** The main currency and the time zone that decides "today". */
  settings: Pick<SettingsRepository, "get">;
}

export function createBusinessRepositories(
  db: DbAdapter,
  settings: Pick<SettingsRepository, "get">,
  clock?: RepositoryClock,
): BusinessRepositories {
  return {
    business: createBusinessRepository(db, clock),
    finance: createFinanceReads(db, () => settings.get("finance.main_currency")),
    settings,
  };
}

export const businessRepositoriesKey = repositoryKey<BusinessRepositories>("business");

export const businessRepositoriesFactory: RepositoryFactory<BusinessRepositories> = {
  key: businessRepositoriesKey,
  create: (db, others) => createBusinessRepositories(db, others.get(settingsRepositoryKey)),
};
