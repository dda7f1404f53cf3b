import type { PageKey } from "./pageKey";

export const TODAY_MOTTO_COUNT = 12;

export type MottoKey = `hero.${string}`;

/** Day of the year of the local calendar date, 1 January being 1. */
export function dayOfYear(date: Date): number {
  const startOfYear = Date.UTC(date.getFullYear(), 0, 1);
  const today = Date.UTC(date.getFullYear(), date.getMonth(), date.getDate());
  return Math.round((today - startOfYear) / 86_400_000) + 1;
}

/** Today's motto changes daily through twelve texts; every other page has one of its own. */
export function mottoKeyOf(pageKey: PageKey, now: Date): MottoKey {
  if (pageKey !== "today") return `hero.${pageKey}`;
  return `hero.q${(dayOfYear(now) % TODAY_MOTTO_COUNT) + 1}`;
}
