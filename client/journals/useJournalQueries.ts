import { useQuery } from "@tanstack/react-query";
import { addDays, localDayOf } from "@data/days";
import { useRepositories } from "@data/repositoryContext";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { useSetting } from "@data/settings/useSettings";
import { DIARY_LIST_LIMIT } from "./diaryRepository";
import { diaryKeys, journalKeys } from "./journalKeys";
import { type JournalsRepositories, journalsRepositoriesKey } from "./journalsRepositories";
import { MOOD_LINK_DAYS, moodLinks } from "./moodLinks";

export function useJournalsRepositories(): JournalsRepositories {
  return useRepositories(journalsRepositoriesKey);
}

/** Today's local date in the user's zone. */
export function useToday(): string {
  const zone = useSetting("user.tz");
  return localDayOf(new Date(), effectiveTimeZone(zone.value));
}

/** Every live journal, hidden ones included, by their order. */
export function useJournals() {
  const repositories = useJournalsRepositories();
  return useQuery({ queryKey: journalKeys.list, queryFn: () => repositories.journals.list() });
}

/** All live notes of a journal; the search filters them on the screen, not in SQL. */
export function useJournalNotes(journalId: string) {
  const repositories = useJournalsRepositories();
  return useQuery({
    queryKey: journalKeys.notes(journalId),
    queryFn: () => repositories.journals.listEntries(journalId),
  });
}

export function useDiaryEntries() {
  const repositories = useJournalsRepositories();
  return useQuery({
    queryKey: diaryKeys.entries,
    queryFn: () => repositories.diary.list(DIARY_LIST_LIMIT),
  });
}

export function useMoodSeries(today: string, days: number) {
  const repositories = useJournalsRepositories();
  const from = addDays(today, -(days - 1));
  return useQuery({
    queryKey: diaryKeys.series(from, today),
    queryFn: () => repositories.diary.moodSeries(from, today),
  });
}

export function useMoodLinks(today: string) {
  const repositories = useJournalsRepositories();
  return useQuery({
    queryKey: diaryKeys.links(today),
    queryFn: async () => {
      const from = addDays(today, -(MOOD_LINK_DAYS - 1));
      const [days, workouts] = await Promise.all([
        repositories.diary.daysBetween(from, today),
        repositories.workouts.activityDates(from, today),
      ]);
      return moodLinks(days, workouts);
    },
  });
}
