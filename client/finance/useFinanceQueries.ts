import { keepPreviousData, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { localDayOf } from "@data/days";
import { useRepositories } from "@data/repositoryContext";
import { useSetting } from "@data/settings/useSettings";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { type MainCurrency, readMainCurrency } from "./currencies";
import { financeKeys } from "./financeKeys";
import { type FinanceRepositories, financeRepositoriesKey } from "./financeRepositories";
import type { TransactionFilter } from "./financeRepository";
import { financeBaseQuery, recurringRulesQuery, transactionsQuery } from "./financePrefetch";
import { readServerRates } from "./rates";

export function useFinanceRepositories(): FinanceRepositories {
  return useRepositories(financeRepositoriesKey);
}

export function useMainCurrency(): MainCurrency {
  return readMainCurrency(useSetting("finance.main_currency").value);
}

/** The user's today, in their own time zone. */
export function useToday(): string {
  const zone = useSetting("user.tz").value;
  return localDayOf(new Date(), effectiveTimeZone(zone));
}

export function useFinanceBase() {
  return useQuery(financeBaseQuery(useFinanceRepositories()));
}

export function useTransactions(filter: TransactionFilter) {
  const { finance } = useFinanceRepositories();
  return useQuery({ ...transactionsQuery(finance, filter), placeholderData: keepPreviousData });
}

/** Every live transaction dated within the range (reports, budgets, trend). */
export function useTransactionsBetween(from: string, to: string) {
  const { finance } = useFinanceRepositories();
  return useQuery({
    queryKey: financeKeys.range(from, to),
    queryFn: () => finance.listTransactions({ from, to }),
    placeholderData: keepPreviousData,
  });
}

/** `enabled` false holds the read back (it scans the ledger; the list goes first). */
export function useRecentCategoryIds(kind: string, enabled = true) {
  const { finance } = useFinanceRepositories();
  const limit = useSetting("finance.recent_categories").value;
  return useQuery({
    queryKey: financeKeys.recent(kind),
    queryFn: () =>
      finance.recentCategoryIds(
        kind === "income" ? "income" : "expense",
        typeof limit === "number" ? limit : 5,
      ),
    enabled,
  });
}

export function useRecurringRules() {
  return useQuery(recurringRulesQuery(useFinanceRepositories().recurring));
}

/** The statement-import rules in creation order: the first match decides. */
export function useStatementRules() {
  const { recurring } = useFinanceRepositories();
  return useQuery({ queryKey: financeKeys.statementRules, queryFn: () => recurring.rules.list() });
}

export function useBudgets(month: string) {
  const { finance } = useFinanceRepositories();
  return useQuery({
    queryKey: financeKeys.budgets(month),
    queryFn: () => finance.listBudgets(month),
    placeholderData: keepPreviousData,
  });
}

export interface RateFeed {
  /** The server's GET /fx answer for rates from `from` on; throws when unreachable. */
  fetchRates(from: string): Promise<unknown>;
}

/**
 * Once per opening of the page: asks the server for the rates after the cached ones and, when
 * any arrive, stores them and refetches the finance reads. Every failure is silent: conversions
 * keep using the cache.
 */
export function useRateRefresh(feed: RateFeed | null) {
  const { finance } = useFinanceRepositories();
  const client = useQueryClient();
  useEffect(() => {
    if (!feed) return;
    let cancelled = false;
    (async () => {
      const from = (await finance.latestRateDate()) ?? "1970-01-01";
      const rates = readServerRates(await feed.fetchRates(from));
      if (cancelled || rates.length === 0) return;
      await finance.saveRates(rates);
      await client.invalidateQueries({ queryKey: financeKeys.all });
    })().catch(() => undefined);
    return () => {
      cancelled = true;
    };
  }, [feed, finance, client]);
}
