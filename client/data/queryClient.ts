import { MutationCache, QueryClient } from "@tanstack/react-query";
import { type MutationStream, mutationStream } from "./mutationStream";
import {
  type DomainQueryKey,
  type QueryDomain,
  queryFreshMs,
  staleDomainsAfter,
} from "./queryKeys";

declare module "@tanstack/react-query" {
  interface Register {
    queryKey: DomainQueryKey;
    /**
     * Every mutation names the domain it changes; the cache does the rest. A failure is shown in
     * the interface's default error toast unless `errorToast` is false (the caller shows it) or
     * a function that words it.
     */
    mutationMeta: { domain: QueryDomain; errorToast?: false | ((failure: unknown) => string) };
  }
}

/**
 * The query cache of the interface: results stay fresh for 30 s and are not re-read on window
 * focus. A successful mutation marks its domain (and the domains that depend on it) stale and
 * tells the background engines.
 */
export function createAppQueryClient(stream: MutationStream = mutationStream): QueryClient {
  const client: QueryClient = new QueryClient({
    defaultOptions: {
      queries: { staleTime: queryFreshMs, refetchOnWindowFocus: false },
    },
    mutationCache: new MutationCache({
      onSuccess: async (_data, _variables, _context, mutation) => {
        const domain = mutation.meta?.domain;
        if (!domain) return;
        stream.publish({ domain, at: Date.now() });
        await markDomainsStale(client, staleDomainsAfter(domain));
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
