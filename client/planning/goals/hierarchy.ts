import { GOAL_LEVELS, type Goal, type GoalLevel } from "./model";

export type MoveFailure = "not_found" | "level" | "cycle";
export type MoveCheck = { ok: true } | { ok: false; reason: MoveFailure };

type HierarchyGoal = Pick<Goal, "id" | "parent_id" | "level">;

function levelRank(level: GoalLevel): number {
  return GOAL_LEVELS.indexOf(level);
}

/** True when `upper` sits on a strictly higher horizon than `lower` (a level may be skipped). */
export function isHigherLevel(upper: GoalLevel, lower: GoalLevel): boolean {
  return levelRank(upper) < levelRank(lower);
}

export function levelsBelow(level: GoalLevel): GoalLevel[] {
  return GOAL_LEVELS.filter((candidate) => isHigherLevel(level, candidate));
}

export function nextLowerLevel(level: GoalLevel): GoalLevel | null {
  return GOAL_LEVELS[levelRank(level) + 1] ?? null;
}

/** May goal `goalId` be placed under `parentId` (null: made a top goal)? */
export function checkMove(
  goals: readonly HierarchyGoal[],
  goalId: string,
  parentId: string | null,
): MoveCheck {
  const byId = new Map(goals.map((goal) => [goal.id, goal]));
  const goal = byId.get(goalId);
  if (!goal) return { ok: false, reason: "not_found" };
  if (parentId === null) return { ok: true };
  const parent = byId.get(parentId);
  if (!parent) return { ok: false, reason: "not_found" };
  if (!isHigherLevel(parent.level, goal.level)) return { ok: false, reason: "level" };
  // Stored data may already hold a loop; remember visited goals so the walk always ends.
  const seen = new Set<string>();
  for (let cursor: HierarchyGoal | undefined = parent; cursor;) {
    if (cursor.id === goal.id) return { ok: false, reason: "cycle" };
    if (seen.has(cursor.id) || cursor.parent_id === null) break;
    seen.add(cursor.id);
    cursor = byId.get(cursor.parent_id);
  }
  return { ok: true };
}

/** Goals that `goal` may be moved under, in the given order. */
export function parentCandidates<T extends HierarchyGoal>(
  goals: readonly T[],
  goal: HierarchyGoal,
): T[] {
  return goals.filter(
    (candidate) => candidate.id !== goal.id && checkMove(goals, goal.id, candidate.id).ok,
  );
}

/** Goals that could become sub-goals of `goal`: lower level, not its child yet, and allowed by the move check. */
export function childCandidates<T extends HierarchyGoal>(
  goals: readonly T[],
  goal: HierarchyGoal,
): T[] {
  return goals.filter(
    (candidate) =>
      candidate.id !== goal.id &&
      candidate.parent_id !== goal.id &&
      isHigherLevel(goal.level, candidate.level) &&
      checkMove(goals, candidate.id, goal.id).ok,
  );
}

export function childrenOf<T extends HierarchyGoal>(goals: readonly T[], parentId: string): T[] {
  return goals.filter((goal) => goal.parent_id === parentId);
}

/**
 * The writes that delete a goal: its direct children lose their parent first, then the goal goes.
 * Grandchildren keep their own parents.
 */
export interface DeletePlan {
  orphanIds: string[];
  deleteId: string;
}

export function planDelete(goals: readonly HierarchyGoal[], goalId: string): DeletePlan {
  return { orphanIds: childrenOf(goals, goalId).map((child) => child.id), deleteId: goalId };
}

export interface GoalTreeNode<T> {
  goal: T;
  children: GoalTreeNode<T>[];
}

/**
 * Tree of the shown goals: a goal whose parent is absent or not shown is a root.
 * Order within every level of the tree follows the input order.
 */
export function buildGoalTree<T extends HierarchyGoal>(shown: readonly T[]): GoalTreeNode<T>[] {
  const shownIds = new Set(shown.map((goal) => goal.id));
  const byParent = new Map<string, T[]>();
  const roots: T[] = [];
  for (const goal of shown) {
    if (goal.parent_id !== null && shownIds.has(goal.parent_id)) {
      const siblings = byParent.get(goal.parent_id) ?? [];
      siblings.push(goal);
      byParent.set(goal.parent_id, siblings);
    } else {
      roots.push(goal);
    }
  }
  const placed = new Set<string>();
  const grow = (goal: T): GoalTreeNode<T> => {
    placed.add(goal.id);
    const children = (byParent.get(goal.id) ?? []).filter((child) => !placed.has(child.id));
    return { goal, children: children.map(grow) };
  };
  const tree = roots.map(grow);
  // Goals caught in a stored parent loop have no root above them; show them at the top rather than lose them.
  for (const goal of shown) if (!placed.has(goal.id)) tree.push(grow(goal));
  return tree;
}
