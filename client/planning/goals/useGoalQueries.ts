import { useQuery } from "@tanstack/react-query";
import { runMutation } from "@data/queryClient";
import type { DomainQueryKey } from "@data/queryKeys";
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

/** A read of one goal's items; `enabled` lets a section that is not shown skip it. */
function useGoalRead<T>(
  queryKey: DomainQueryKey,
  read: (repositories: GoalsRepositories) => Promise<T>,
  enabled = true,
) {
  const repositories = useGoalsRepositories();
  return useQuery({ queryKey, queryFn: () => read(repositories), enabled });
}

export const useMilestones = (goalId: string, enabled = true) =>
  useGoalRead(goalKeys.milestones(goalId), (r) => r.items.milestones(goalId), enabled);

export const useGoalValues = (goalId: string, enabled = true) =>
  useGoalRead(goalKeys.values(goalId), (r) => r.items.values(goalId), enabled);

export const useProgressHistory = (goalId: string) =>
  useGoalRead(goalKeys.history(goalId), (r) => r.progress.history(goalId));

/** The businesses whose revenue or profit a goal can follow. */
export const useBusinessChoices = (enabled = true) =>
  useGoalRead(goalKeys.businessChoices, (r) => r.business.choices(), enabled);

export const useLinkedHabitTitles = (goalId: string, enabled = true) =>
  useGoalRead(goalKeys.linkedHabits(goalId), (r) => r.habits.titlesForGoal(goalId), enabled);

/** Calendar time for the goal; keyed under "calendar" so every calendar change refreshes it. */
export const useGoalEventMinutes = (goalId: string) =>
  useGoalRead(goalKeys.eventMinutes(goalId), (r) => r.calendar.goalPanelMinutes(goalId));
