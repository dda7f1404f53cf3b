import { goalToFormInput, validateGoalForm, type GoalFormErrors } from "./goalForm";
import type { NewGoal } from "./goalsRepository";
import { levelsBelow } from "./hierarchy";
import {
  GOAL_DEFAULTS,
  GOAL_LEVELS,
  RETIRED_AREA,
  type Goal,
  type GoalArea,
  type GoalLevel,
} from "./model";

/** How the create dialog was opened: at a level, under a parent, in an area. */
export interface CreateRequest {
  level?: GoalLevel;
  parent?: Goal | null;
  area?: GoalArea;
}

export interface CreateDialogDefaults {
  level: GoalLevel;
  /** Under a parent only the levels below it are offered. */
  levels: GoalLevel[];
  area: GoalArea;
}

export function createDialogDefaults(request: CreateRequest): CreateDialogDefaults {
  const parent = request.parent ?? null;
  const levels = parent ? levelsBelow(parent.level) : [...GOAL_LEVELS];
  const wanted = request.level ?? "month";
  const level = levels.includes(wanted) ? wanted : (levels[0] ?? "month");
  const area = request.area ?? parent?.area ?? "personal";
  return { level, levels, area: area === RETIRED_AREA ? "personal" : area };
}

export interface NewGoalInput {
  title: string;
  level: GoalLevel;
  area: GoalArea;
  due_date: string;
  parent?: Goal | null;
}

export type NewGoalResult = { ok: true; values: NewGoal } | { ok: false; errors: GoalFormErrors };

/** The create dialog checks its few fields with the same rules as the edit form. */
export function validateNewGoal(input: NewGoalInput): NewGoalResult {
  const draft: Goal = {
    ...GOAL_DEFAULTS,
    id: "",
    title: input.title,
    level: input.level,
    area: input.area,
    created_at: "",
    updated_at: "",
    deleted_at: null,
  };
  const result = validateGoalForm({ ...goalToFormInput(draft), due_date: input.due_date });
  if (!result.ok) return result;
  const { title, level, area, due_date } = result.values;
  return {
    ok: true,
    values: { title, level, area, due_date, parent_id: input.parent?.id ?? null },
  };
}

/**
 * The goal a new one will be once stored, shown on the board before the write returns. The id
 * is the one the write will use, so the card and the open panel stay on the same goal.
 */
export function provisionalGoal(values: NewGoal, id: string, now: string): Goal {
  return { ...GOAL_DEFAULTS, ...values, id, created_at: now, updated_at: now, deleted_at: null };
}
