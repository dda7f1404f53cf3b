import { GOAL_LEVELS, type Goal, type GoalArea, type GoalLevel, type GoalStatus } from "./model";

export type StatusFilter = GoalStatus | "all";
export type AreaFilter = GoalArea | "all";

export interface GoalFilter {
  status: StatusFilter;
  area: AreaFilter;
}

export const DEFAULT_GOAL_FILTER: GoalFilter = { status: "active", area: "all" };

export function filterGoals<T extends Pick<Goal, "status" | "area">>(
  goals: readonly T[],
  filter: GoalFilter,
): T[] {
  return goals.filter(
    (goal) =>
      (filter.status === "all" || goal.status === filter.status) &&
      (filter.area === "all" || goal.area === filter.area),
  );
}

/** One column per level, in level order, each keeping the repository order. */
export function goalsByLevel<T extends Pick<Goal, "level">>(
  goals: readonly T[],
): Record<GoalLevel, T[]> {
  const columns = Object.fromEntries(GOAL_LEVELS.map((level) => [level, [] as T[]])) as Record<
    GoalLevel,
    T[]
  >;
  for (const goal of goals) columns[goal.level].push(goal);
  return columns;
}

export type GoalsView = "columns" | "tree";

/** A stored view that is anything but "tree" shows the columns. */
export function readGoalsView(stored: unknown): GoalsView {
  return stored === "tree" ? "tree" : "columns";
}

/** Repository order: `sort` ascending, then creation time. */
export function compareGoalOrder(
  a: Pick<Goal, "sort" | "created_at">,
  b: Pick<Goal, "sort" | "created_at">,
): number {
  if (a.sort !== b.sort) return a.sort - b.sort;
  return a.created_at < b.created_at ? -1 : a.created_at > b.created_at ? 1 : 0;
}
