import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useRepositories } from "@data/repositoryContext";
import { settingsRepositoryKey } from "@data/settings/settingsRepository";
import { loadGoalBoard } from "./goalBoard";
import { goalKeys } from "./goalKeys";
import { goalsRepositoryKey } from "./goalsRepository";

const useGoalsRepository = () => useRepositories(goalsRepositoryKey);

/** The live goals with their progress; every goals screen reads this one query. */
export function useGoalBoard() {
  const client = useQueryClient();
  const goalsRepository = useGoalsRepository();
  const settingsRepository = useRepositories(settingsRepositoryKey);
  return useQuery({
    queryKey: goalKeys.board,
    queryFn: () =>
      loadGoalBoard(goalsRepository, settingsRepository, new Date(), {
        onLogged: () => void client.invalidateQueries({ queryKey: ["goals", "history"] }),
      }),
  });
}

export function useMilestones(goalId: string, enabled = true) {
  const goalsRepository = useGoalsRepository();
  return useQuery({
    queryKey: goalKeys.milestones(goalId),
    queryFn: () => goalsRepository.milestones(goalId),
    enabled,
  });
}

export function useGoalValues(goalId: string, enabled = true) {
  const goalsRepository = useGoalsRepository();
  return useQuery({
    queryKey: goalKeys.values(goalId),
    queryFn: () => goalsRepository.values(goalId),
    enabled,
  });
}

export function useProgressHistory(goalId: string) {
  const goalsRepository = useGoalsRepository();
  return useQuery({
    queryKey: goalKeys.history(goalId),
    queryFn: () => goalsRepository.progressHistory(goalId),
  });
}

export function useLinkedHabitTitles(goalId: string, enabled = true) {
  const goalsRepository = useGoalsRepository();
  return useQuery({
    queryKey: goalKeys.linkedHabits(goalId),
    queryFn: () => goalsRepository.linkedHabitTitles(goalId),
    enabled,
  });
}
