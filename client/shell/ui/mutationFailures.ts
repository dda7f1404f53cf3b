import type { Mutation, MutationCache, MutationCacheNotifyEvent } from "@tanstack/react-query";
import { errorText } from "@data/bridge/errorText";

/**
 * The text of the default toast for a failed mutation, or null when the mutation opted out
 * (`meta.errorToast: false`, its caller shows the failure itself). `meta.errorToast` may also
 * be a function that words the failure.
 */
export function mutationFailureText(
  mutation: Pick<Mutation<unknown, unknown, unknown, unknown>, "meta">,
  failure: unknown,
): string | null {
  const choice = mutation.meta?.errorToast;
  if (choice === false) return null;
  return typeof choice === "function" ? choice(failure) : errorText(failure);
}

/** Calls `report` with the text of every mutation that fails from now on; returns the unsubscribe. */
export function watchMutationFailures(
  cache: MutationCache,
  report: (text: string) => void,
): () => void {
  return cache.subscribe((event: MutationCacheNotifyEvent) => {
    if (event.type !== "updated" || event.action.type !== "error") return;
    const text = mutationFailureText(event.mutation, event.action.error);
    if (text !== null) report(text);
  });
}
