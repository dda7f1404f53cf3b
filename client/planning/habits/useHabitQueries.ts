import { useQuery } from "@tanstack/react-query";
import { localDayOf } from "@data/days";
import { useRepositories } from "@data/repositoryContext";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { useSetting } from "@data/settings/useSettings";
import { habitKeys } from "./habitKeys";
import { loadHabitList } from "./habitList";
import { type HabitsRepositories, habitsRepositoriesKey } from "./habitsRepositories";

/** The habits domain's repositories, as the composition root provided them. */
export function useHabitsRepositories(): HabitsRepositories {
  return useRepositories(habitsRepositoriesKey);
}

/** Today in the user's time zone; null until the zone setting has been read. */
export function useHabitToday(): string | null {
  const zone = useSetting("user.tz");
  if (zone.isPending) return null;
  return localDayOf(new Date(), effectiveTimeZone(zone.value));
}

/** The habits with their ticks and statistics for today. */
export function useHabitList(includeArchived: boolean) {
  const { habits } = useHabitsRepositories();
  const today = useHabitToday();
  return useQuery({
    queryKey: habitKeys.list(includeArchived, today ?? ""),
    queryFn: () => loadHabitList(habits, includeArchived, today ?? ""),
    enabled: today !== null,
  });
}

/** Live goals for the habit dialog's goal field; read only while the dialog is open. */
export function useGoalChoices() {
  const { goals } = useHabitsRepositories();
  return useQuery({ queryKey: habitKeys.goalChoices, queryFn: () => goals.liveGoals() });
}
