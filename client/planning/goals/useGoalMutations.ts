import { useMutation } from "@tanstack/react-query";
import { useRepositories } from "@data/repositoryContext";
import { goalsRepositoryKey, type GoalPatch, type NewGoal } from "./goalsRepository";
import type { GoalStatus } from "./model";

// Every change marks all "goals" reads stale on success; the query cache does that from `meta`.
const goalsDomain = { domain: "goals" } as const;

export function useCreateGoal() {
  const goalsRepository = useRepositories(goalsRepositoryKey);
  return useMutation({
    mutationFn: (values: NewGoal) => goalsRepository.create(values),
    meta: goalsDomain,
  });
}

export function useUpdateGoal() {
  const goalsRepository = useRepositories(goalsRepositoryKey);
  return useMutation({
    mutationFn: ({ id, patch }: { id: string; patch: GoalPatch }) =>
      goalsRepository.update(id, patch),
    meta: goalsDomain,
  });
}

export function useSetGoalStatus() {
  const goalsRepository = useRepositories(goalsRepositoryKey);
  return useMutation({
    mutationFn: ({
      id,
      status,
      reason = null,
    }: {
      id: string;
      status: GoalStatus;
      reason?: string | null;
    }) => goalsRepository.setStatus(id, status, reason),
    meta: goalsDomain,
  });
}

export function useMoveGoal() {
  const goalsRepository = useRepositories(goalsRepositoryKey);
  return useMutation({
    mutationFn: ({ id, parentId }: { id: string; parentId: string | null }) =>
      goalsRepository.move(id, parentId),
    meta: goalsDomain,
  });
}

export function useDeleteGoal() {
  const goalsRepository = useRepositories(goalsRepositoryKey);
  return useMutation({
    mutationFn: (id: string) => goalsRepository.deleteGoal(id),
    meta: goalsDomain,
  });
}

export function useAddMilestone() {
  const goalsRepository = useRepositories(goalsRepositoryKey);
  return useMutation({
    mutationFn: ({ goalId, title }: { goalId: string; title: string }) =>
      goalsRepository.addMilestone(goalId, title),
    meta: goalsDomain,
  });
}

export function useSetMilestone() {
  const goalsRepository = useRepositories(goalsRepositoryKey);
  return useMutation({
    mutationFn: ({ id, done }: { id: string; done: boolean }) =>
      goalsRepository.setMilestone(id, done),
    meta: goalsDomain,
  });
}

export function useRemoveMilestone() {
  const goalsRepository = useRepositories(goalsRepositoryKey);
  return useMutation({
    mutationFn: (id: string) => goalsRepository.removeMilestone(id),
    meta: goalsDomain,
  });
}

export function useAddGoalValue() {
  const goalsRepository = useRepositories(goalsRepositoryKey);
  return useMutation({
    mutationFn: (entry: { goalId: string; date: string; value: number; note: string | null }) =>
      goalsRepository.addValue(entry.goalId, entry.date, entry.value, entry.note),
    meta: goalsDomain,
  });
}

export function useRemoveGoalValue() {
  const goalsRepository = useRepositories(goalsRepositoryKey);
  return useMutation({
    mutationFn: (id: string) => goalsRepository.removeValue(id),
    meta: goalsDomain,
  });
}
