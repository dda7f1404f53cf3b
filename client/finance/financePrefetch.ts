import { queryOptions } from "@tanstack/react-query";
import { firstDayOfMonth, lastDayOfMonth, localDayOf } from "@data/days";
import { settingsRepositoryKey } from "@data/settings/settingsRepository";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { settingQuery } from "@data/settings/useSettings";
import type { PagePrefetchContext } from "@shell/modules/domainModule";
import { financeKeys } from "./financeKeys";
import { type FinanceRepositories, financeRepositoriesKey } from "./financeRepositories";
import type { TransactionFilter } from "./financeRepository";
import { loadFinanceBase } from "./loadFinance";

/**
 * The reads the finance page opens with, as query options shared by its screens and by the read
 * made ahead of it when navigation to the page begins: the base (main currency, categories,
 * accounts, rates), this month's transactions and the recurring payments.
 */

export const financeBaseQuery = (repositories: FinanceRepositories) =>
  queryOptions({ queryKey: financeKeys.base, queryFn: () => loadFinanceBase(repositories) });

export const transactionsQuery = (
  finance: FinanceRepositories["finance"],
  filter: TransactionFilter,
) =>
  queryOptions({
    queryKey: financeKeys.transactions(filter),
    queryFn: () => finance.listTransactions(filter),
  });

export const recurringRulesQuery = (recurring: FinanceRepositories["recurring"]) =>
  queryOptions({ queryKey: financeKeys.recurring, queryFn: () => recurring.list() });

/** The Transactions tab's filter as it opens: the whole month of `today`. */
export function monthFilter(today: string): TransactionFilter {
  const month = today.slice(0, 7);
  return { from: firstDayOfMonth(month), to: lastDayOfMonth(month) };
}

/**
 * The Transactions tab's reads go beside the base read, not after it: the tab mounts only once
 * the base is there, and waiting for it would put a second round of reads before the first screen.
 */
export async function prefetchFinancePage({ queryClient, repositories }: PagePrefetchContext) {
  const finance = repositories.get(financeRepositoriesKey);
  const settings = repositories.get(settingsRepositoryKey);
  const base = queryClient.prefetchQuery(financeBaseQuery(finance));
  const recurring = queryClient.prefetchQuery(recurringRulesQuery(finance.recurring));
  const zone = await queryClient.ensureQueryData(settingQuery(settings, "user.tz"));
  const today = localDayOf(new Date(), effectiveTimeZone(zone));
  await Promise.all([
    base,
    recurring,
    queryClient.prefetchQuery(transactionsQuery(finance.finance, monthFilter(today))),
  ]);
}
