/**
 * Position for a new milestone: one past the largest position ever used by the goal, deleted
 * milestones included, so numbering never reuses a position (1 for the first).
 */
export function nextMilestoneSort(usedSorts: readonly number[]): number {
  return usedSorts.reduce((max, sort) => Math.max(max, sort), 0) + 1;
}
