import type { ApiAnswer } from "@cloud/ai";
import { isCalendarDate } from "@data/days";
import { TITLE_MAX_LENGTH } from "./goalForm";
import type { GoalPatch, NewGoal } from "./goalsRepository";
import { nextLowerLevel } from "./hierarchy";
import type { Goal, GoalLevel } from "./model";
import { SMART_LETTERS, type SmartHint, type SmartLetter, type SmartReport } from "./smart";

/**
 * What the goals page sends to the assistant ("smart_coach", "goal_decompose") and how it reads
 * the answers. Answers are checked field by field: a proposal without a usable title is
 * dropped, and a field that is not what it should be is treated as absent.
 */

type GoalRequestFields = Pick<
  Goal,
  "title" | "description" | "level" | "metric_unit" | "target_value" | "due_date"
>;

export const goalFields = (goal: GoalRequestFields) => ({
  title: goal.title,
  description: goal.description,
  level: goal.level,
  metric_unit: goal.metric_unit,
  target_value: goal.target_value,
  due_date: goal.due_date,
});

export function smartCoachRequest(
  goal: Goal,
  parent: Pick<Goal, "title" | "level"> | null,
  report: SmartReport,
  today: string,
  hintText: (hint: SmartHint) => string,
) {
  const rules = SMART_LETTERS.flatMap((letter) => {
    const hint = report[letter].hint;
    return hint ? [`${letter}: ${hintText(hint)}`] : [];
  });
  return {
    today,
    goal: goalFields(goal),
    parent: parent ? { title: parent.title, level: parent.level } : null,
    rules,
  };
}

export function canDecompose(goal: Pick<Goal, "status" | "level">): boolean {
  return goal.status === "active" && nextLowerLevel(goal.level) !== null;
}

export function decomposeRequest(
  goal: Goal,
  childLevel: GoalLevel,
  childTitles: string[],
  today: string,
) {
  return { today, goal: goalFields(goal), child_level: childLevel, existing: childTitles };
}

const text = (value: unknown): string | null =>
  typeof value === "string" && value.trim() !== "" ? value.trim() : null;
const number = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) ? value : null;
const date = (value: unknown): string | null =>
  typeof value === "string" && isCalendarDate(value) ? value : null;
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const record = (value: unknown): Record<string, unknown> | null =>
  value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
const title = (value: unknown): string | null => {
  const read = text(value);
  return read !== null && [...read].length <= TITLE_MAX_LENGTH ? read : null;
};

export interface SmartCriterionNote {
  letter: SmartLetter;
  ok: boolean;
  note: string;
}

export interface GoalRewrite {
  title: string;
  description: string | null;
  metric_unit: string | null;
  target_value: number | null;
  due_date: string | null;
}

export interface SmartCoachAnswer {
  summary: string;
  criteria: SmartCriterionNote[];
  rewrites: GoalRewrite[];
}

const isLetter = (value: unknown): value is SmartLetter =>
  typeof value === "string" && (SMART_LETTERS as readonly string[]).includes(value);

export function readSmartCoach(result: ApiAnswer): SmartCoachAnswer {
  const criteria = list(result.criteria).flatMap((item) => {
    const row = record(item);
    if (!row || !isLetter(row.letter)) return [];
    return [{ letter: row.letter, ok: row.ok === true, note: text(row.note) ?? "" }];
  });
  const rewrites = list(result.rewrites).flatMap((item) => {
    const row = record(item);
    const rewriteTitle = row ? title(row.title) : null;
    if (!row || rewriteTitle === null) return [];
    return [
      {
        title: rewriteTitle,
        description: text(row.description),
        metric_unit: text(row.metric_unit),
        target_value: number(row.target_value),
        due_date: date(row.due_date),
      },
    ];
  });
  return { summary: text(result.summary) ?? "", criteria, rewrites };
}

/** The title, and whichever other fields the rewrite has; the rest of the goal stays. */
export function rewritePatch(rewrite: GoalRewrite): GoalPatch {
  const patch: GoalPatch = { title: rewrite.title };
  if (rewrite.description !== null) patch.description = rewrite.description;
  if (rewrite.metric_unit !== null) patch.metric_unit = rewrite.metric_unit;
  if (rewrite.target_value !== null) patch.target_value = rewrite.target_value;
  if (rewrite.due_date !== null) patch.due_date = rewrite.due_date;
  return patch;
}

export interface ProposedSubgoal {
  title: string;
  description: string | null;
  due_date: string | null;
  metric_unit: string | null;
  target_value: number | null;
}

/** The proposals, a due date after the goal's own replaced by the goal's. */
export function readSubgoals(result: ApiAnswer, goalDue: string | null): ProposedSubgoal[] {
  return list(result.subgoals).flatMap((item) => {
    const row = record(item);
    const proposedTitle = row ? text(row.title) : null;
    if (!row || proposedTitle === null) return [];
    const due = date(row.due_date);
    return [
      {
        title: proposedTitle,
        description: text(row.description),
        due_date: goalDue !== null && due !== null && due > goalDue ? goalDue : due,
        metric_unit: text(row.metric_unit),
        target_value: number(row.target_value),
      },
    ];
  });
}

export interface SubgoalChoice extends ProposedSubgoal {
  chosen: boolean;
}

/** A ticked item can be created when its title is not blank and not too long. */
export function creatableTitle(choice: Pick<SubgoalChoice, "title">): boolean {
  const trimmed = choice.title.trim();
  return trimmed !== "" && [...trimmed].length <= TITLE_MAX_LENGTH;
}

export function subgoalsToCreate(
  choices: readonly SubgoalChoice[],
  goal: Pick<Goal, "id" | "area">,
  childLevel: GoalLevel,
): NewGoal[] {
  return choices
    .filter((choice) => choice.chosen && creatableTitle(choice))
    .map((choice) => ({
      title: choice.title.trim(),
      level: childLevel,
      area: goal.area,
      parent_id: goal.id,
      description: choice.description,
      due_date: choice.due_date,
      metric_unit: choice.metric_unit,
      target_value: choice.target_value,
    }));
}
