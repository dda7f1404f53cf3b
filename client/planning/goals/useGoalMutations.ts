import { useQueryClient } from "@tanstack/react-query";
import { useRef } from "react";
import { newId } from "@data/ids";
import { nowTimestamp } from "@data/time";
import { type DomainMutationOptions, useDomainMutation } from "@data/useDomainMutation";
import { boardWithGoal, type GoalBoard } from "./goalBoard";
import { goalKeys } from "./goalKeys";
import { provisionalGoal } from "./createGoal";
import type { Goal } from "./model";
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

export interface GoalCreation {
  values: NewGoal;
  id: string;
}

/** A creation with the id its goal will have, known before the write. */
export const goalCreation = (values: NewGoal): GoalCreation => ({ values, id: newId() });

/**
 * Creating shows the new goal on the board at once; a failed write takes it off again (the
 * error toast says why) and a successful one is followed by the usual refresh of the board.
 */
export function useCreateGoal(onStored?: (goal: Goal) => void) {
  const queryClient = useQueryClient();
  // The board as it was before each pending creation, to put back if the write fails.
  const boardsBefore = useRef(new Map<string, GoalBoard>());
  return useGoalsMutation((r, { values, id }: GoalCreation) => r.goals.create(values, id), {
    onMutate: async ({ values, id }) => {
      await queryClient.cancelQueries({ queryKey: goalKeys.board });
      const before = queryClient.getQueryData<GoalBoard>(goalKeys.board);
      if (!before) return;
      boardsBefore.current.set(id, before);
      queryClient.setQueryData(
        goalKeys.board,
        boardWithGoal(before, provisionalGoal(values, id, nowTimestamp())),
      );
    },
    onError: (_failure, { id }) => {
      const before = boardsBefore.current.get(id);
      if (before) queryClient.setQueryData(goalKeys.board, before);
    },
    onSettled: (_goal, _failure, creation) => boardsBefore.current.delete(creation.id),
    onSuccess: (goal) => onStored?.(goal),
  });
}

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

/** The sub-goals the assistant proposed and the person kept, created one after another. */
export const useCreateSubgoals = () =>
  useGoalsMutation(async (r, goals: readonly NewGoal[]) => {
    for (const values of goals) await r.goals.create(values);
    return goals.length;
  });
