import type { TransactionFilter } from "./financeRepository";

/** Cached reads of the finance screens; all begin with "finance", so every change refreshes them. */
export const financeKeys = {
  all: ["finance"] as const,
  base: ["finance", "base"] as const,
  transactions: (filter: TransactionFilter) => ["finance", "tx", filter] as const,
  range: (from: string, to: string) => ["finance", "range", from, to] as const,
  recent: (kind: string) => ["finance", "recent", kind] as const,
  recurring: ["finance", "recurring"] as const,
  statementRules: ["finance", "statementRules"] as const,
  budgets: (month: string) => ["finance", "budgets", month] as const,
};
