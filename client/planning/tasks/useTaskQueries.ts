import { useQuery } from "@tanstack/react-query";
import { useRepositories } from "@data/repositoryContext";
import { taskKeys } from "./taskKeys";
import { loadTaskList } from "./taskList";
import { type TasksRepositories, tasksRepositoriesKey } from "./tasksRepositories";

/** The tasks domain's repositories, as the composition root provided them. */
export function useTasksRepositories(): TasksRepositories {
  return useRepositories(tasksRepositoriesKey);
}

export function useTaskList() {
  const repositories = useTasksRepositories();
  return useQuery({ queryKey: taskKeys.list, queryFn: () => loadTaskList(repositories) });
}

/**
 * Every live goal; the choosers pick the ones a task may link to. `enabled` lets the page read
 * them after its task list, which the first screen waits for and the goals do not.
 */
export function useTaskGoals(enabled = true) {
  const repositories = useTasksRepositories();
  return useQuery({ queryKey: taskKeys.goals, queryFn: () => repositories.goals.list(), enabled });
}
