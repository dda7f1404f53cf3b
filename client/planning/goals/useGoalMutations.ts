import { useMutation } from "@tanstack/react-query";
import type { GoalsRepositories } from "./goalsRepositories";
import type { GoalPatch, NewGoal } from "./goalsRepository";
import type { GoalStatus } from "./model";
import { useGoalsRepositories } from "./useGoalQueries";

/**
 * A change of the goals domain: on success the query cache marks every "goals" read stale and
 * tells the background engines (from `meta`).
 */
function useGoalsMutation<Variables, Result>(
  change: (repositories: GoalsRepositories, variables: Variables) => Promise<Result>,
) {
  const repositories = useGoalsRepositories();
  return useMutation({
    mutationFn: (variables: Variables) => change(repositories, variables),
    meta: { domain: "goals" },
  });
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

export const useMoveGoal = () =>
  useGoalsMutation((r, { id, parentId }: { id: string; parentId: string | null }) =>
    r.goals.move(id, parentId),
  );

export const useDeleteGoal = () => useGoalsMutation((r, id: string) => r.goals.deleteGoal(id));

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
