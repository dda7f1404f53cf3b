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

/** A domain whose cached reads also show data of other domains. */
export interface QueryReader {
  readonly queryDomain: QueryDomain;
  /** Domains whose successful changes make this domain's reads stale too. */
  readonly readsFrom?: readonly QueryDomain[];
}

/**
 * The domains whose cached reads a successful change in `domain` makes stale: its own, then
 * those of every reader that declares it reads from `domain`, in the readers' order.
 */
export function staleDomainsAfter(
  domain: QueryDomain,
  readers: readonly QueryReader[] = [],
): QueryDomain[] {
  const stale: QueryDomain[] = [domain];
  for (const reader of readers) {
    if (reader.readsFrom?.includes(domain) && !stale.includes(reader.queryDomain)) {
      stale.push(reader.queryDomain);
    }
  }
  return stale;
}

export const queryFreshMs = 30_000;
