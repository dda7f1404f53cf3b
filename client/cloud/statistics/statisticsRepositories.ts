import type { DbAdapter } from "@data/adapter";
import { repositoryKey, type RepositoryFactory } from "@data/repositories";
import { type SettingsRepository, settingsRepositoryKey } from "@data/settings/settingsRepository";
import { createFinanceReads } from "@finance/financeReads";
import { createCalendarReads } from "@planning/calendar/calendarReads";
import type { StatisticsSources } from "./statistics";
import { createStatisticsRepository } from "./statisticsRepository";

/** What the statistics tab reads: its own queries, the calendar's time and the ledger's totals. */
export function createStatisticsSources(
  db: DbAdapter,
  settings: Pick<SettingsRepository, "get">,
): StatisticsSources {
  const calendar = createCalendarReads(db, settings);
  const finance = createFinanceReads(db, () => settings.get("finance.main_currency"));
  return {
    statistics: createStatisticsRepository(db),
    timeZone: () => calendar.timeZone(),
    timeFiguresOf: (windows) => calendar.timeFiguresOf(windows),
    totalsBetween: (from, to) => finance.totalsBetween(from, to),
  };
}

export const statisticsSourcesKey = repositoryKey<StatisticsSources>("statistics");

export const statisticsSourcesFactory: RepositoryFactory<StatisticsSources> = {
  key: statisticsSourcesKey,
  create: (db, others) => createStatisticsSources(db, others.get(settingsRepositoryKey)),
};
