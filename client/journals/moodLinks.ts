import type { DiaryDay } from "./diaryRepository";
import { WORKOUT_TAG } from "./model";

/**
 * Which tags go with better or worse mood over the last 90 days. Honest statistics only: a tag
 * needs at least 8 days with it and 3 without before it is compared at all, and a difference
 * under 0.3 of a mood point is not shown.
 */

export const MOOD_LINK_DAYS = 90;
export const MIN_DAYS_WITH = 8;
export const MIN_DAYS_WITHOUT = 3;
export const MIN_DIFF = 0.3;

export interface MoodLink {
  tag: string;
  /** Days with the tag. */
  days: number;
  meanWith: number;
  meanWithout: number;
  /** meanWith − meanWithout, one decimal. */
  diff: number;
}

const mean = (values: readonly number[]) => values.reduce((s, v) => s + v, 0) / values.length;
/** Half away from zero, so a difference of −0.25 weighs like +0.25. */
const oneDecimal = (value: number) =>
  (Math.sign(value) * Math.round(Math.abs(value) * 10 + 1e-9)) / 10;

export function moodLinks(days: readonly DiaryDay[], workoutDates: Iterable<string>): MoodLink[] {
  const workouts = new Set(workoutDates);
  const rated = days
    .filter((day): day is DiaryDay & { mood: number } => day.mood !== null)
    .map((day) => ({
      mood: day.mood,
      tags: new Set(workouts.has(day.date) ? [...day.tags, WORKOUT_TAG] : day.tags),
    }));
  const allTags = new Set(rated.flatMap((day) => [...day.tags]));
  const links: MoodLink[] = [];
  for (const tag of allTags) {
    const withTag: number[] = [];
    const withoutTag: number[] = [];
    for (const day of rated) (day.tags.has(tag) ? withTag : withoutTag).push(day.mood);
    if (withTag.length < MIN_DAYS_WITH || withoutTag.length < MIN_DAYS_WITHOUT) continue;
    const diff = oneDecimal(mean(withTag) - mean(withoutTag));
    // The one-decimal value is compared, with a margin for the binary form of 0.3.
    if (Math.abs(diff) < MIN_DIFF - 1e-9) continue;
    links.push({
      tag,
      days: withTag.length,
      meanWith: oneDecimal(mean(withTag)),
      meanWithout: oneDecimal(mean(withoutTag)),
      diff,
    });
  }
  return links.sort((a, b) => Math.abs(b.diff) - Math.abs(a.diff) || a.tag.localeCompare(b.tag));
}
