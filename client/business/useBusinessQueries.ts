import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { localDayOf } from "@data/days";
import { useRepositories } from "@data/repositoryContext";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { useSetting } from "@data/settings/useSettings";
import { type MainCurrency, readMainCurrency } from "@finance/currencies";
import { businessKeys } from "./businessKeys";
import { type BusinessRepositories, businessRepositoriesKey } from "./businessRepositories";
import { loadBusinessData, loadCombinedData } from "./loadBusiness";

export function useBusinessRepositories(): BusinessRepositories {
  return useRepositories(businessRepositoriesKey);
}

export function useBusinesses() {
  const { business } = useBusinessRepositories();
  return useQuery({ queryKey: businessKeys.list, queryFn: () => business.list() });
}

/** Categories, records, experiments and journal of one business. */
export function useBusinessData(businessId: string) {
  const repositories = useBusinessRepositories();
  return useQuery({
    queryKey: businessKeys.one(businessId),
    queryFn: () => loadBusinessData(repositories, businessId),
    placeholderData: keepPreviousData,
  });
}

export function useCombinedData(month: string) {
  const repositories = useBusinessRepositories();
  return useQuery({
    queryKey: businessKeys.combined(month),
    queryFn: () => loadCombinedData(repositories, month),
    placeholderData: keepPreviousData,
  });
}

export function useMainCurrency(): MainCurrency {
  return readMainCurrency(useSetting("finance.main_currency").value);
}

/** The user's today, in their own time zone. */
export function useToday(): string {
  const zone = useSetting("user.tz").value;
  return localDayOf(new Date(), effectiveTimeZone(zone));
}
