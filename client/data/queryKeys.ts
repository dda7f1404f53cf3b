/**
 * Every cached read is keyed by a list that begins with its domain's name; further elements
 * narrow it (["goals", "history", goalId], ["settings", key], ["calendar", "occ", from, to]).
 */
export const queryDomains = [
  "goals",
  "tasks",
  "habits",
  "calendar",
  "today",
  "weekly",
  "health",
  "finance",
  "business",
  "journals",
  "diary",
  "support",
  "settings",
  "stats",
  "gcal",
  "account",
  "devsync",
] as const;

export type QueryDomain = (typeof queryDomains)[number];

export type DomainQueryKey = readonly [QueryDomain, ...unknown[]];

/**
 * Goals can be linked to health, finance and business figures, and habit-type goals count habit
 * check-ins, so those changes move them.
 */
const domainsFeedingGoals: ReadonlySet<QueryDomain> = new Set([
  "health",
  "finance",
  "business",
  "habits",
]);

/** The domains whose cached reads a successful change in `domain` makes stale. */
export function staleDomainsAfter(domain: QueryDomain): QueryDomain[] {
  const stale: QueryDomain[] = [domain];
  if (domainsFeedingGoals.has(domain)) stale.push("goals");
  if (domain === "calendar") stale.push("today");
  return stale;
}

export const queryFreshMs = 30_000;
