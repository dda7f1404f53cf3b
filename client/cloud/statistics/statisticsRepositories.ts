import type { DbAdapter } from "@data/adapter";
import { repositoryKey, type RepositoryFactory } from "@data/repositories";
import { type SettingsRepository, settingsRepositoryKey } from "@data/settings/settingsRepository";
import { createFinanceReads } from "@finance/financeReads";
import type { CalendarReads } from "@planning/calendar/calendarReads";
import { calendarRepositoriesKey } from "@planning/calendar/calendarRepositories";
import { deferredCalendarReads } from "@planning/calendar/deferredReads";
import type { StatisticsSources } from "./statistics";
import { createStatisticsRepository } from "./statisticsRepository";

/** What the statistics tab reads: its own queries, the calendar's time and the ledger's totals. */
export function createStatisticsSources(
  db: DbAdapter,
  settings: Pick<SettingsRepository, "get">,
  // The calendar's own reads, whose code (the recurrence engine) loads on the first read.
  calendar: CalendarReads = deferredCalendarReads(db, settings),
): StatisticsSources {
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
  create: (db, others) =>
    createStatisticsSources(
      db,
      others.get(settingsRepositoryKey),
      others.get(calendarRepositoriesKey).reads,
    ),
};
