import { MutationCache, notifyManager, QueryClient } from "@tanstack/react-query";
import { type MutationStream, mutationStream } from "./mutationStream";
import {
  type DomainQueryKey,
  type QueryDomain,
  queryFreshMs,
  type QueryReader,
  staleDomainsAfter,
} from "./queryKeys";

// A type, not an interface: the cache's meta must be indexable by any string.
export type DomainMutationMeta = {
  domain: QueryDomain;
  /**
   * When given, only these reads are marked stale instead of the domain's: for writes made while
   * a read is computed, whose result already includes them.
   */
  staleKeys?: readonly DomainQueryKey[];
  /** False when the caller shows the failure itself; a function when it words the toast. */
  errorToast?: false | ((failure: unknown) => string);
};

declare module "@tanstack/react-query" {
  interface Register {
    queryKey: DomainQueryKey;
    /**
     * Every mutation names the domain it changes; the cache does the rest. A failure is shown in
     * the interface's default error toast unless `errorToast` is false (the caller shows it) or
     * a function that words it.
     */
    mutationMeta: DomainMutationMeta;
  }
}

/**
 * The query cache of the interface: results stay fresh for 30 s and are not re-read on window
 * focus. A successful mutation marks its domain (and the domains whose reads declare they read
 * from it) stale and tells the background engines.
 */
export function createAppQueryClient(
  stream: MutationStream = mutationStream,
  readers: readonly QueryReader[] = [],
): QueryClient {
  // The cache tells its screens of a change in a microtask instead of a later timer task, so an
  // optimistic update made in a click reaches the screen in the same frame as the click's own
  // re-render rather than one frame after it.
  notifyManager.setScheduler(queueMicrotask);
  const client: QueryClient = new QueryClient({
    defaultOptions: {
      queries: { staleTime: queryFreshMs, refetchOnWindowFocus: false },
    },
    mutationCache: new MutationCache({
      onSuccess: async (_data, _variables, _context, mutation) => {
        const meta = mutation.meta;
        if (!meta?.domain) return;
        stream.publish({ domain: meta.domain, at: Date.now() });
        if (meta.staleKeys) {
          await Promise.all(
            meta.staleKeys.map((queryKey) => client.invalidateQueries({ queryKey })),
          );
        } else {
          await markDomainsStale(client, staleDomainsAfter(meta.domain, readers));
        }
      },
    }),
  });
  return client;
}

export async function markDomainsStale(
  client: QueryClient,
  domains: readonly QueryDomain[],
): Promise<void> {
  await Promise.all(domains.map((domain) => client.invalidateQueries({ queryKey: [domain] })));
}

/** After background work that changed rows (a sync pull, applied inbox items). */
export async function markEverythingStale(client: QueryClient): Promise<void> {
  await client.invalidateQueries();
}

/**
 * Runs a write that no screen's mutation hook started (a read that first brings stored figures
 * up to date) through the mutation cache, so the mutation stream hears of it like of any change.
 */
export function runMutation<T>(
  client: QueryClient,
  meta: DomainMutationMeta,
  write: () => Promise<T>,
): Promise<T> {
  return client.getMutationCache().build(client, { mutationFn: write, meta }).execute(undefined);
}
