import { useMutation, type UseMutationOptions } from "@tanstack/react-query";
import type { QueryDomain } from "./queryKeys";

export interface DomainMutationOptions<TData, TVariables> extends Omit<
  UseMutationOptions<TData, Error, TVariables>,
  "mutationFn" | "meta"
> {
  /**
   * How a failure is shown: by default the interface's error toast with the failure's text;
   * false when the caller shows it itself; a function to word it (a refused move, say).
   */
  errorToast?: false | ((failure: unknown) => string);
}

/**
 * A change made from a screen. On success the query cache marks the domain's reads (and the
 * domains that depend on it) stale and tells the background engines; on failure the default
 * error toast shows the failure unless `errorToast` says otherwise.
 */
export function useDomainMutation<TData, TVariables = void>(
  domain: QueryDomain,
  mutationFn: (variables: TVariables) => Promise<TData>,
  options: DomainMutationOptions<TData, TVariables> = {},
) {
  const { errorToast, ...rest } = options;
  return useMutation<TData, Error, TVariables>({
    ...rest,
    mutationFn,
    meta: errorToast === undefined ? { domain } : { domain, errorToast },
  });
}

/** The mutation hook of one domain: `const useGoalsMutation = domainMutation("goals")`. */
export function domainMutation(domain: QueryDomain) {
  return function useMutationOfDomain<TData, TVariables = void>(
    mutationFn: (variables: TVariables) => Promise<TData>,
    options?: DomainMutationOptions<TData, TVariables>,
  ) {
    return useDomainMutation(domain, mutationFn, options);
  };
}

/**
 * The rejection handler for `mutateAsync(...).then(onDone, ignoreShownFailure)`: the mutation
 * cache has already shown the failure in the error toast.
 *
 * Work that must follow a write whatever the screen shows by then (a toast with Undo, closing a
 * panel) goes after `mutateAsync`'s promise, not into `mutate`'s callbacks: those are skipped
 * when the component has unmounted, and the write's own refresh can unmount it first.
 */
export function ignoreShownFailure(): void {}
