import { useQuery } from "@tanstack/react-query";
import { runMutation } from "@data/queryClient";
import { useRepositories } from "@data/repositoryContext";
import { loadGoalBoard } from "./goalBoard";
import { goalKeys } from "./goalKeys";
import { type GoalsRepositories, goalsRepositoriesKey } from "./goalsRepositories";

/** The goals domain's repositories, as the composition root provided them. */
export function useGoalsRepositories(): GoalsRepositories {
  return useRepositories(goalsRepositoriesKey);
}

/** The live goals with their progress; every goals screen reads this one query. */
export function useGoalBoard() {
  const repositories = useGoalsRepositories();
  return useQuery({
    queryKey: goalKeys.board,
    queryFn: ({ client }) =>
      loadGoalBoard(repositories, {
        run: (write, staleKeys) => runMutation(client, { domain: "goals", staleKeys }, write),
      }),
  });
}

export function useMilestones(goalId: string, enabled = true) {
  const { items } = useGoalsRepositories();
  return useQuery({
    queryKey: goalKeys.milestones(goalId),
    queryFn: () => items.milestones(goalId),
    enabled,
  });
}

export function useGoalValues(goalId: string, enabled = true) {
  const { items } = useGoalsRepositories();
  return useQuery({
    queryKey: goalKeys.values(goalId),
    queryFn: () => items.values(goalId),
    enabled,
  });
}

export function useProgressHistory(goalId: string) {
  const { progress } = useGoalsRepositories();
  return useQuery({
    queryKey: goalKeys.history(goalId),
    queryFn: () => progress.history(goalId),
  });
}

export function useLinkedHabitTitles(goalId: string, enabled = true) {
  const { habits } = useGoalsRepositories();
  return useQuery({
    queryKey: goalKeys.linkedHabits(goalId),
    queryFn: () => habits.titlesForGoal(goalId),
    enabled,
  });
}
