/** Cached reads of the health screens; all begin with "health", so every health change refreshes them. */
export const healthKeys = {
  all: ["health"] as const,
  profile: ["health", "profile"] as const,
  weights: ["health", "weights"] as const,
  day: (date: string) => ["health", "day", date] as const,
  search: (query: string) => ["health", "search", query] as const,
  allProducts: ["health", "products", "all"] as const,
  dishes: ["health", "dishes"] as const,
  activityTypes: (includeArchived: boolean) => ["health", "types", includeArchived] as const,
  kcalByDay: (from: string, to: string) => ["health", "kcal", from, to] as const,
  distances: (from: string, to: string) => ["health", "distances", from, to] as const,
  widget: (date: string) => ["health", "widget", date] as const,
  meds: ["health", "meds"] as const,
  taken: (date: string) => ["health", "taken", date] as const,
  labs: ["health", "labs"] as const,
  visits: ["health", "visits"] as const,
  files: (owner: string) => ["health", "files", owner] as const,
};
