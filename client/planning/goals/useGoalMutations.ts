import { type DomainMutationOptions, useDomainMutation } from "@data/useDomainMutation";
import type { GoalsRepositories } from "./goalsRepositories";
import type { DeletedGoal, GoalPatch, NewGoal } from "./goalsRepository";
import type { GoalStatus } from "./model";
import { useGoalsRepositories } from "./useGoalQueries";
import { moveErrorText } from "./ui/moveErrorText";

/**
 * A change of the goals domain: on success the query cache marks every "goals" read stale and
 * tells the background engines; a failure shows the default error toast unless `options` words
 * it otherwise.
 */
function useGoalsMutation<Variables, Result>(
  change: (repositories: GoalsRepositories, variables: Variables) => Promise<Result>,
  options?: DomainMutationOptions<Result, Variables>,
) {
  const repositories = useGoalsRepositories();
  return useDomainMutation(
    "goals",
    (variables: Variables) => change(repositories, variables),
    options,
  );
}

export const useCreateGoal = () => useGoalsMutation((r, values: NewGoal) => r.goals.create(values));

export const useUpdateGoal = () =>
  useGoalsMutation((r, { id, patch }: { id: string; patch: GoalPatch }) =>
    r.goals.update(id, patch),
  );

export const useSetGoalStatus = () =>
  useGoalsMutation((r, change: { id: string; status: GoalStatus; reason?: string | null }) =>
    r.goals.setStatus(change.id, change.status, change.reason ?? null),
  );

/** A refused move is worded by its reason. */
export const useMoveGoal = () =>
  useGoalsMutation(
    (r, { id, parentId }: { id: string; parentId: string | null }) => r.goals.move(id, parentId),
    { errorToast: moveErrorText },
  );

export const useDeleteGoal = () => useGoalsMutation((r, id: string) => r.goals.deleteGoal(id));

export const useRestoreGoal = () =>
  useGoalsMutation((r, deleted: DeletedGoal) => r.goals.restoreGoal(deleted));

export const useAddMilestone = () =>
  useGoalsMutation((r, { goalId, title }: { goalId: string; title: string }) =>
    r.items.addMilestone(goalId, title),
  );

export const useSetMilestone = () =>
  useGoalsMutation((r, { id, done }: { id: string; done: boolean }) =>
    r.items.setMilestone(id, done),
  );

export const useRemoveMilestone = () =>
  useGoalsMutation((r, id: string) => r.items.removeMilestone(id));

export const useAddGoalValue = () =>
  useGoalsMutation(
    (r, entry: { goalId: string; date: string; value: number; note: string | null }) =>
      r.items.addValue(entry.goalId, entry.date, entry.value, entry.note),
  );

export const useRemoveGoalValue = () =>
  useGoalsMutation((r, id: string) => r.items.removeValue(id));
