/** Goal rows and the value sets they draw from, shared by the goals logic, repository and screens. */

export const GOAL_LEVELS = ["decade", "year", "quarter", "month"] as const;
export type GoalLevel = (typeof GOAL_LEVELS)[number];

export const GOAL_AREAS = [
  "health",
  "finance",
  "career",
  "startup",
  "business",
  "relations",
  "personal",
] as const;
export type GoalArea = (typeof GOAL_AREAS)[number];

export const GOAL_STATUSES = ["active", "done", "paused", "dropped"] as const;
export type GoalStatus = (typeof GOAL_STATUSES)[number];

export const PROGRESS_MODES = ["auto", "manual", "linked"] as const;
export type ProgressMode = (typeof PROGRESS_MODES)[number];

export const GOAL_TYPES = [
  "classic",
  "target",
  "average",
  "milestones",
  "habit",
  "boolean",
] as const;
export type GoalType = (typeof GOAL_TYPES)[number];

/** "startup" stays valid in stored rows but is no longer offered for new choices. */
export const RETIRED_AREA: GoalArea = "startup";

export interface Goal {
  id: string;
  parent_id: string | null;
  level: GoalLevel;
  title: string;
  description: string | null;
  area: GoalArea;
  metric_unit: string | null;
  start_value: number | null;
  target_value: number | null;
  current_value: number | null;
  due_date: string | null;
  status: GoalStatus;
  status_reason: string | null;
  progress_mode: ProgressMode;
  progress_manual: number | null;
  linked_metric: string | null;
  achievable_confirmed: boolean;
  sort: number;
  goal_type: GoalType;
  created_at: string;
  updated_at: string;
  deleted_at: string | null;
}

/** The writable columns of a goal, i.e. everything a create or update may carry. */
export type GoalFields = Omit<Goal, "id" | "created_at" | "updated_at" | "deleted_at">;

export interface Milestone {
  id: string;
  title: string;
  done: boolean;
  sort: number;
}

export interface GoalValue {
  id: string;
  date: string;
  value: number;
  note: string | null;
}

export interface ProgressLogEntry {
  goal_id: string;
  date: string;
  progress: number;
}

export const GOAL_DEFAULTS: Omit<GoalFields, "level" | "title" | "area"> = {
  parent_id: null,
  description: null,
  metric_unit: null,
  start_value: null,
  target_value: null,
  current_value: null,
  due_date: null,
  status: "active",
  status_reason: null,
  progress_mode: "auto",
  progress_manual: null,
  linked_metric: null,
  achievable_confirmed: false,
  sort: 0,
  goal_type: "classic",
};

export function isOneOf<T extends string>(values: readonly T[], value: unknown): value is T {
  return typeof value === "string" && (values as readonly string[]).includes(value);
}

/** Areas a chooser offers: the retired one only when the goal already carries it. */
export function selectableAreas(current?: GoalArea | null): GoalArea[] {
  return GOAL_AREAS.filter((area) => area !== RETIRED_AREA || area === current);
}
