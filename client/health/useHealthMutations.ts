import { type DomainMutationOptions, useDomainMutation } from "@data/useDomainMutation";
import type { HealthRepository } from "./healthRepository";
import { useHealthRepository } from "./useHealthQueries";

/**
 * A change of the health domain: on success every "health" read (and the goals that follow
 * health figures) is marked stale; a failure shows the default error toast.
 */
export function useHealthMutation<Variables, Result>(
  change: (repo: HealthRepository, variables: Variables) => Promise<Result>,
  options?: DomainMutationOptions<Result, Variables>,
) {
  const repo = useHealthRepository();
  return useDomainMutation("health", (variables: Variables) => change(repo, variables), options);
}
