import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { useRepositories } from "@data/repositoryContext";
import type { LocaleCode } from "@shell/i18n/locales";
import { loadHealthDay } from "./dayView";
import { healthKeys } from "./healthKeys";
import { type HealthRepository, healthRepositoryKey } from "./healthRepository";
import { searchLocalized } from "./productSearch";

export function useHealthRepository(): HealthRepository {
  return useRepositories(healthRepositoryKey);
}

export function useHealthDay(date: string) {
  const repo = useHealthRepository();
  return useQuery({
    queryKey: healthKeys.day(date),
    queryFn: () => loadHealthDay(repo, date),
    placeholderData: keepPreviousData,
  });
}

export function useWeights() {
  const repo = useHealthRepository();
  return useQuery({ queryKey: healthKeys.weights, queryFn: () => repo.listWeights() });
}

export function useProfile() {
  const repo = useHealthRepository();
  return useQuery({ queryKey: healthKeys.profile, queryFn: () => repo.getProfile() });
}

const ALL_PRODUCTS_LIMIT = 2000;

/**
 * Products matching what is typed, shown in the interface language. Every language filters the
 * whole (cached) list, so a built-in product is found by its name in any of the four languages;
 * the stored search column holds only the Russian one.
 */
export function useProductSearch(query: string, locale: LocaleCode, enabled = true) {
  const repo = useHealthRepository();
  const all = useQuery({
    queryKey: healthKeys.allProducts,
    queryFn: () => repo.searchProducts("", ALL_PRODUCTS_LIMIT),
    enabled,
  });
  return {
    data: all.data ? searchLocalized(all.data, query, locale) : undefined,
    isLoading: all.isLoading,
  };
}

export function useDishes(enabled = true) {
  const repo = useHealthRepository();
  return useQuery({ queryKey: healthKeys.dishes, queryFn: () => repo.listDishes(), enabled });
}

export function useActivityTypes(includeArchived: boolean) {
  const repo = useHealthRepository();
  return useQuery({
    queryKey: healthKeys.activityTypes(includeArchived),
    queryFn: () => repo.listActivityTypes(includeArchived),
  });
}

export function useKcalByDay(from: string, to: string) {
  const repo = useHealthRepository();
  return useQuery({
    queryKey: healthKeys.kcalByDay(from, to),
    queryFn: () => repo.kcalByDay(from, to),
  });
}

export function useDistances(from: string, to: string) {
  const repo = useHealthRepository();
  return useQuery({
    queryKey: healthKeys.distances(from, to),
    queryFn: () => repo.distances(from, to),
  });
}
