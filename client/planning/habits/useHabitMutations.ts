import { useQueryClient } from "@tanstack/react-query";
import { type DomainMutationOptions, useDomainMutation } from "@data/useDomainMutation";
import { habitKeys } from "./habitKeys";
import { type HabitList, listWithCheck } from "./habitList";
import type { HabitsRepositories } from "./habitsRepositories";
import type { HabitValues } from "./model";
import { useHabitsRepositories } from "./useHabitQueries";

/**
 * A change of the habits domain: on success every "habits" read is marked stale (and goals',
 * which count check-ins) and the background engines hear of it; a failure shows the error toast.
 */
function useHabitsMutation<Variables, Result>(
  change: (repositories: HabitsRepositories, variables: Variables) => Promise<Result>,
  options?: DomainMutationOptions<Result, Variables>,
) {
  const repositories = useHabitsRepositories();
  return useDomainMutation(
    "habits",
    (variables: Variables) => change(repositories, variables),
    options,
  );
}

export const useCreateHabit = () =>
  useHabitsMutation((r, values: HabitValues) => r.habits.create(values));

export const useUpdateHabit = () =>
  useHabitsMutation((r, { id, patch }: { id: string; patch: Partial<HabitValues> }) =>
    r.habits.update(id, patch),
  );

export const useRemoveHabit = () => useHabitsMutation((r, id: string) => r.habits.remove(id));

export interface HabitCheck {
  habitId: string;
  date: string;
  done: boolean;
}

/**
 * A tick shows at once, with the streak and rate it makes, in every loaded habit list; after a
 * failed write the lists are read again (the error toast says why).
 */
export function useCheckHabit() {
  const queryClient = useQueryClient();
  return useHabitsMutation(
    (r, { habitId, date, done }: HabitCheck) => r.habits.setCheck(habitId, date, done),
    {
      onMutate: async ({ habitId, date, done }) => {
        await queryClient.cancelQueries({ queryKey: habitKeys.lists });
        queryClient.setQueriesData<HabitList>({ queryKey: habitKeys.lists }, (list) =>
          list ? listWithCheck(list, habitId, date, done) : list,
        );
      },
      // The lists read again from the database, which still holds the tick as it was.
      onError: () => queryClient.invalidateQueries({ queryKey: habitKeys.lists }),
    },
  );
}
