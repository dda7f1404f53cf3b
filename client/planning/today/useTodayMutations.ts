import { useQueryClient } from "@tanstack/react-query";
import { useDomainMutation } from "@data/useDomainMutation";
import type { NewDiaryEntry } from "@journals/diaryRepository";
import type { EventValues } from "@planning/calendar/model";
import { useCalendarRepositories } from "@planning/calendar/useCalendarQueries";
import { useTodayRepositories } from "./useTodayQueries";
import type { WeeklyAnswers } from "./weeklyReviewsRepository";

export function useSaveWeeklyReview() {
  const { weeklyReviews } = useTodayRepositories();
  return useDomainMutation(
    "weekly",
    ({ monday, answers }: { monday: string; answers: WeeklyAnswers }) =>
      weeklyReviews.save(monday, answers),
  );
}

/** The day summary's diary entry; every cached read is marked stale afterwards. */
export function useCloseDay() {
  const { diary } = useTodayRepositories();
  const client = useQueryClient();
  return useDomainMutation("diary", (entry: NewDiaryEntry) => diary.create(entry), {
    onSuccess: () => client.invalidateQueries(),
  });
}

/**
 * The assistant's plan written to the calendar, one event after another; as a calendar change
 * it marks the calendar's and Today's reads stale. Answers how many events were created.
 */
export function useAddDayPlan() {
  const { calendar } = useCalendarRepositories();
  return useDomainMutation("calendar", async (events: readonly EventValues[]) => {
    for (const values of events) await calendar.createEvent(values);
    return events.length;
  });
}
