import type { Goal } from "./model";
import { clampPercent } from "@data/numbers";

export type ProgressGoal = Pick<
  Goal,
  | "id"
  | "parent_id"
  | "status"
  | "goal_type"
  | "progress_mode"
  | "progress_manual"
  | "start_value"
  | "target_value"
  | "current_value"
  | "created_at"
>;

/** What the typed goals measure, aggregated per goal by the bulk reads. */
export interface GoalFacts {
  valueSum: number;
  valueCount: number;
  milestonesDone: number;
  milestonesTotal: number;
  /** Done check-ins of linked live habits on or after the goal's creation day (UTC). */
  habitChecks: number;
}

export const NO_FACTS: GoalFacts = {
  valueSum: 0,
  valueCount: 0,
  milestonesDone: 0,
  milestonesTotal: 0,
  habitChecks: 0,
};

function shareOfTarget(amount: number, target: number | null): number {
  if (target === null || !(target > 0)) return 0;
  return (amount / target) * 100;
}

/** Progress of a goal measured by its type, or null for a classic goal. */
export function typeProgress(goal: ProgressGoal, facts: GoalFacts): number | null {
  switch (goal.goal_type) {
    case "classic":
      return null;
    case "target":
      return clampPercent(shareOfTarget(facts.valueSum, goal.target_value));
    case "average": {
      if (facts.valueCount === 0) return 0;
      const avg = facts.valueSum / facts.valueCount;
      const { start_value: start, target_value: target } = goal;
      if (start !== null && target !== null && start > target) {
        return clampPercent(((avg - start) / (target - start)) * 100);
      }
      return clampPercent(shareOfTarget(avg, target));
    }
    case "milestones":
      if (facts.milestonesTotal === 0) return 0;
      return clampPercent((facts.milestonesDone / facts.milestonesTotal) * 100);
    case "habit":
      return clampPercent(shareOfTarget(facts.habitChecks, goal.target_value));
    case "boolean":
      return goal.status === "done" ? 100 : 0;
  }
}

/** Progress of a classic goal; `childProgress` lists (status, progress) of its children. */
export function classicProgress(
  goal: ProgressGoal,
  children: readonly { status: Goal["status"]; progress: number }[],
): number {
  switch (goal.progress_mode) {
    case "manual":
      return clampPercent(goal.progress_manual ?? 0);
    case "linked": {
      const start = goal.start_value ?? 0;
      const { target_value: target, current_value: current } = goal;
      if (target === null || current === null || target === start) return 0;
      return clampPercent(((current - start) / (target - start)) * 100);
    }
    case "auto": {
      const counted = children.filter(
        (child) => child.status === "active" || child.status === "done",
      );
      if (counted.length === 0) return 0;
      const total = counted.reduce(
        (sum, child) => sum + (child.status === "done" ? 100 : child.progress),
        0,
      );
      return clampPercent(total / counted.length);
    }
  }
}

/** Bulk reads are only worth doing when some goal measures something other than sub-goals or data. */
export function needsProgressSources(goals: readonly Pick<Goal, "goal_type">[]): boolean {
  return goals.some((goal) => goal.goal_type !== "classic");
}

/**
 * Progress of every live goal in one pass. A typed goal reports its own measure; a classic goal
 * in auto mode averages its children's already computed progress, whatever their type.
 */
export function computeProgressMap(
  goals: readonly ProgressGoal[],
  facts: ReadonlyMap<string, GoalFacts> = new Map(),
): Map<string, number> {
  const children = new Map<string, ProgressGoal[]>();
  for (const goal of goals) {
    if (goal.parent_id === null) continue;
    const siblings = children.get(goal.parent_id);
    if (siblings) siblings.push(goal);
    else children.set(goal.parent_id, [goal]);
  }

  const result = new Map<string, number>();
  const running = new Set<string>();
  const progressOf = (goal: ProgressGoal): number => {
    const known = result.get(goal.id);
    if (known !== undefined) return known;
    // A parent loop in stored data must not recurse forever: a goal met again counts 0 for that visit.
    if (running.has(goal.id)) return 0;
    running.add(goal.id);
    const own = typeProgress(goal, facts.get(goal.id) ?? NO_FACTS);
    const value =
      own ??
      classicProgress(
        goal,
        goal.progress_mode === "auto"
          ? (children.get(goal.id) ?? []).map((child) => ({
              status: child.status,
              progress: progressOf(child),
            }))
          : [],
      );
    running.delete(goal.id);
    result.set(goal.id, value);
    return value;
  };
  for (const goal of goals) progressOf(goal);
  return result;
}
