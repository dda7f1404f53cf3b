import { useQueryClient } from "@tanstack/react-query";
import { useRef } from "react";
import { newId } from "@data/ids";
import { nowTimestamp } from "@data/time";
import { useDomainMutation } from "@data/useDomainMutation";
import { currentLocale } from "@shell/i18n/translate";
import type { Task } from "./model";
import { taskKeys } from "./taskKeys";
import { listWithChange, listWithEntry, type TaskList } from "./taskList";
import type { QuickAddFields, TaskPatch } from "./tasksRepository";
import type { TasksRepositories } from "./tasksRepositories";
import { useTasksRepositories } from "./useTaskQueries";

/**
 * A change of the tasks domain that shows on the list at once: `optimistic` rewrites the cached
 * list before the write, a failure puts the list back (the error toast says why), and success
 * marks every "tasks" read stale as usual.
 */
function useTasksMutation<Variables, Result>(
  change: (repositories: TasksRepositories, variables: Variables) => Promise<Result>,
  optimistic: (list: TaskList, variables: Variables) => TaskList,
) {
  const repositories = useTasksRepositories();
  const queryClient = useQueryClient();
  // The list as it was before each pending change, to put back if its write fails.
  const before = useRef(new Map<Variables, TaskList>());
  return useDomainMutation("tasks", (variables: Variables) => change(repositories, variables), {
    onMutate: async (variables) => {
      await queryClient.cancelQueries({ queryKey: taskKeys.list, exact: true });
      const list = queryClient.getQueryData<TaskList>(taskKeys.list);
      if (!list) return;
      before.current.set(variables, list);
      queryClient.setQueryData(taskKeys.list, optimistic(list, variables));
    },
    onError: (_failure, variables) => {
      const list = before.current.get(variables);
      if (list) queryClient.setQueryData(taskKeys.list, list);
    },
    onSettled: (_result, _failure, variables) => before.current.delete(variables),
  });
}

export interface QuickEntry {
  id: string;
  text: string;
  today: string;
  fields: QuickAddFields;
}

/** A quick entry with the id its task will have, parsed in the interface's language. */
export const quickEntry = (text: string, today: string, fields: QuickAddFields): QuickEntry => ({
  id: newId(),
  text,
  today,
  fields,
});

export const useQuickAddTask = () =>
  useTasksMutation(
    (r, entry: QuickEntry) =>
      r.tasks.quickAdd(entry.text, entry.today, entry.fields, {
        language: currentLocale(),
        id: entry.id,
      }),
    (list, entry) => listWithEntry(list, { ...entry, language: currentLocale() }),
  );

export const useUpdateTask = () =>
  useTasksMutation(
    (r, { id, patch }: { id: string; patch: TaskPatch }) => r.tasks.update(id, patch),
    (list, { id, patch }) => listWithChange(list, id, patch),
  );

export const useSetTaskDone = () =>
  useTasksMutation(
    (r, { id, done }: { id: string; done: boolean }): Promise<Task> => r.tasks.setDone(id, done),
    (list, { id, done }) =>
      listWithChange(
        list,
        id,
        done ? { status: "done", done_at: nowTimestamp() } : { status: "open", done_at: null },
      ),
  );

export const useRemoveTask = () =>
  useTasksMutation(
    (r, id: string) => r.tasks.remove(id),
    (list, id) => listWithChange(list, id, null),
  );

/** Brings a removed task back; the list is read again once it is done. */
export const useRestoreTask = () =>
  useTasksMutation(
    (r, id: string) => r.tasks.restore(id),
    (list) => list,
  );
