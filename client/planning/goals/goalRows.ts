import type { Row } from "@data/adapter";
import {
  readFlag,
  readNumber as number,
  readOptionalNumber as optionalNumber,
  readOptionalText as optionalText,
  readText as text,
} from "@data/rows";
import {
  GOAL_AREAS,
  GOAL_DEFAULTS,
  GOAL_LEVELS,
  GOAL_STATUSES,
  GOAL_TYPES,
  PROGRESS_MODES,
  isOneOf,
  type Goal,
  type GoalValue,
  type Milestone,
} from "./model";
import type { GoalFacts } from "./progress";

/** A `goals` row as the interface uses it; a value outside its set falls back to the default. */
export function goalFromRow(row: Row): Goal {
  return {
    id: text(row.id),
    parent_id: optionalText(row.parent_id),
    level: isOneOf(GOAL_LEVELS, row.level) ? row.level : "month",
    title: text(row.title),
    description: optionalText(row.description),
    area: isOneOf(GOAL_AREAS, row.area) ? row.area : "personal",
    metric_unit: optionalText(row.metric_unit),
    start_value: optionalNumber(row.start_value),
    target_value: optionalNumber(row.target_value),
    current_value: optionalNumber(row.current_value),
    due_date: optionalText(row.due_date),
    status: isOneOf(GOAL_STATUSES, row.status) ? row.status : GOAL_DEFAULTS.status,
    status_reason: optionalText(row.status_reason),
    progress_mode: isOneOf(PROGRESS_MODES, row.progress_mode)
      ? row.progress_mode
      : GOAL_DEFAULTS.progress_mode,
    progress_manual: optionalNumber(row.progress_manual),
    linked_metric: optionalText(row.linked_metric),
    achievable_confirmed: readFlag(row.achievable_confirmed),
    sort: number(row.sort),
    goal_type: isOneOf(GOAL_TYPES, row.goal_type) ? row.goal_type : GOAL_DEFAULTS.goal_type,
    created_at: text(row.created_at),
    updated_at: text(row.updated_at),
    deleted_at: optionalText(row.deleted_at),
  };
}

export function milestoneFromRow(row: Row): Milestone {
  return {
    id: text(row.id),
    title: text(row.title),
    done: readFlag(row.done),
    sort: number(row.sort),
  };
}

export function goalValueFromRow(row: Row): GoalValue {
  return {
    id: text(row.id),
    date: text(row.date),
    value: number(row.value),
    note: optionalText(row.note),
  };
}

/** Gathers the per-goal aggregates of the progress reads (one row per source and goal). */
export function factsFromAggregates(rows: readonly Row[]): Map<string, GoalFacts> {
  const facts = new Map<string, GoalFacts>();
  for (const row of rows) {
    const id = text(row.goal_id);
    let entry = facts.get(id);
    if (!entry) {
      entry = { valueSum: 0, valueCount: 0, milestonesDone: 0, milestonesTotal: 0, habitChecks: 0 };
      facts.set(id, entry);
    }
    switch (row.source) {
      case "values":
        entry.valueSum = number(row.amount);
        entry.valueCount = number(row.n);
        break;
      case "milestones":
        entry.milestonesDone = number(row.amount);
        entry.milestonesTotal = number(row.n);
        break;
      case "habits":
        entry.habitChecks = number(row.n);
        break;
    }
  }
  return facts;
}
