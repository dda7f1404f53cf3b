/** A progress value as shown: a whole percent between 0 and 100; an unreadable value is 0. */
export function clampProgress(value: number): number {
  if (Number.isNaN(value)) return 0;
  return Math.round(Math.min(Math.max(value, 0), 100));
}
