import { utcDayOf } from "./calendarDays";
import type { Goal } from "./model";
import { clampPercent } from "./rounding";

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

/** What the typed goals measure, gathered per goal from the bulk reads. */
export interface GoalFacts {
  values: number[];
  milestonesDone: number;
  milestonesTotal: number;
  /** Done check-ins of linked habits on or after the goal's creation day. */
  habitChecks: number;
}

/** The rows of the three bulk reads that feed the progress of typed goals. */
export interface ProgressSources {
  values: readonly { goal_id: string; value: number }[];
  milestones: readonly { goal_id: string; done: boolean | number }[];
  habitChecks: readonly { goal_id: string; date: string }[];
}

export const EMPTY_SOURCES: ProgressSources = { values: [], milestones: [], habitChecks: [] };

const NO_FACTS: GoalFacts = { values: [], milestonesDone: 0, milestonesTotal: 0, habitChecks: 0 };

function shareOfTarget(amount: number, target: number | null): number {
  if (target === null || !(target > 0)) return 0;
  return (amount / target) * 100;
}

function mean(values: readonly number[]): number {
  return values.reduce((sum, value) => sum + value, 0) / values.length;
}

/** Progress of a goal measured by its type, or null for a classic goal. */
export function typeProgress(goal: ProgressGoal, facts: GoalFacts): number | null {
  switch (goal.goal_type) {
    case "classic":
      return null;
    case "target":
      return clampPercent(
        shareOfTarget(
          facts.values.reduce((sum, v) => sum + v, 0),
          goal.target_value,
        ),
      );
    case "average": {
      if (facts.values.length === 0) return 0;
      const avg = mean(facts.values);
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
      return clampPercent(
        mean(counted.map((child) => (child.status === "done" ? 100 : child.progress))),
      );
    }
  }
}

/** Bulk reads are only worth doing when some goal measures something other than sub-goals or data. */
export function needsProgressSources(goals: readonly Pick<Goal, "goal_type">[]): boolean {
  return goals.some((goal) => goal.goal_type !== "classic");
}

function gatherFacts(
  goals: readonly ProgressGoal[],
  sources: ProgressSources,
): Map<string, GoalFacts> {
  const facts = new Map<string, GoalFacts>();
  const factsOf = (goalId: string): GoalFacts => {
    let entry = facts.get(goalId);
    if (!entry) {
      entry = { values: [], milestonesDone: 0, milestonesTotal: 0, habitChecks: 0 };
      facts.set(goalId, entry);
    }
    return entry;
  };
  for (const row of sources.values) factsOf(row.goal_id).values.push(row.value);
  for (const row of sources.milestones) {
    const entry = factsOf(row.goal_id);
    entry.milestonesTotal += 1;
    if (row.done === true || row.done === 1) entry.milestonesDone += 1;
  }
  const startDay = new Map(goals.map((goal) => [goal.id, utcDayOf(goal.created_at)]));
  for (const row of sources.habitChecks) {
    const from = startDay.get(row.goal_id);
    if (from !== undefined && row.date >= from) factsOf(row.goal_id).habitChecks += 1;
  }
  return facts;
}

/**
 * Progress of every live goal in one pass. A typed goal reports its own measure; a classic goal
 * in auto mode averages its children's already computed progress, whatever their type.
 */
export function computeProgressMap(
  goals: readonly ProgressGoal[],
  sources: ProgressSources = EMPTY_SOURCES,
): Map<string, number> {
  const facts = gatherFacts(goals, sources);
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
