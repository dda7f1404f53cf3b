import { useQuery, useQueryClient } from "@tanstack/react-query";
import { goalsRepository, settingsRepository } from "@data/repositories";
import { loadGoalBoard } from "./goalBoard";
import { goalKeys } from "./goalKeys";

/** The live goals with their progress; every goals screen reads this one query. */
export function useGoalBoard() {
  const client = useQueryClient();
  return useQuery({
    queryKey: goalKeys.board,
    queryFn: () =>
      loadGoalBoard(goalsRepository, settingsRepository, new Date(), {
        onLogged: () => void client.invalidateQueries({ queryKey: ["goals", "history"] }),
      }),
  });
}

export function useMilestones(goalId: string, enabled = true) {
  return useQuery({
    queryKey: goalKeys.milestones(goalId),
    queryFn: () => goalsRepository.milestones(goalId),
    enabled,
  });
}

export function useGoalValues(goalId: string, enabled = true) {
  return useQuery({
    queryKey: goalKeys.values(goalId),
    queryFn: () => goalsRepository.values(goalId),
    enabled,
  });
}

export function useProgressHistory(goalId: string) {
  return useQuery({
    queryKey: goalKeys.history(goalId),
    queryFn: () => goalsRepository.progressHistory(goalId),
  });
}

export function useLinkedHabitTitles(goalId: string, enabled = true) {
  return useQuery({
    queryKey: goalKeys.linkedHabits(goalId),
    queryFn: () => goalsRepository.linkedHabitTitles(goalId),
    enabled,
  });
}
