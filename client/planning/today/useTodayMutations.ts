import { useQueryClient } from "@tanstack/react-query";
import { useDomainMutation } from "@data/useDomainMutation";
import type { NewDiaryEntry } from "@journals/diaryRepository";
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
