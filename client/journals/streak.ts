import { addDays } from "@data/days";

/**
 * Consecutive days with at least one entry, counted backwards from today when today has one,
 * else from yesterday (a day not written yet does not break the streak).
 */
export function streak(dates: Iterable<string>, today: string): number {
  const written = new Set(dates);
  let day = written.has(today) ? today : addDays(today, -1);
  let count = 0;
  while (written.has(day)) {
    count += 1;
    day = addDays(day, -1);
  }
  return count;
}
