import { useSyncExternalStore } from "react";
import type { Business } from "./model";

/**
 * The page's selection, kept for the whole application run and shared by every tab: a business
 * id or ALL_BUSINESSES, and a month (null until the page first opens: then the current month).
 * Switching businesses keeps the month.
 */

export const ALL_BUSINESSES = "all";

export interface BusinessSelection {
  businessId: string | null;
  month: string | null;
}

let selection: BusinessSelection = { businessId: null, month: null };
const listeners = new Set<() => void>();

export function setSelection(patch: Partial<BusinessSelection>): void {
  selection = { ...selection, ...patch };
  for (const listener of listeners) listener();
}

export function useSelection(): BusinessSelection {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => selection,
  );
}

/**
 * What is shown for a stored choice: the business itself, "all" while there are several, else
 * the first business (nothing valid selected), or null without businesses.
 */
export function shownSelection(
  chosen: string | null,
  businesses: readonly Pick<Business, "id">[],
): string | null {
  if (chosen === ALL_BUSINESSES && businesses.length > 1) return ALL_BUSINESSES;
  if (chosen !== null && businesses.some((business) => business.id === chosen)) return chosen;
  return businesses[0]?.id ?? null;
}
