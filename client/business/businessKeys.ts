/** Cached reads of the business page; all begin with "business", so every change refreshes them. */
export const businessKeys = {
  all: ["business"] as const,
  list: ["business", "list"] as const,
  one: (businessId: string) => ["business", "one", businessId] as const,
  combined: (month: string) => ["business", "combined", month] as const,
};
