import { isCalendarDate } from "@data/days";
import { decimalInputText, parseOptionalDecimal } from "@data/numbers";
import {
  GOAL_AREAS,
  GOAL_LEVELS,
  GOAL_TYPES,
  PROGRESS_MODES,
  isOneOf,
  type Goal,
  type GoalArea,
  type GoalLevel,
  type GoalType,
  type ProgressMode,
} from "./model";

/** What the edit form holds while the user types: text for every input, a flag for the check box. */
export interface GoalFormInput {
  title: string;
  description: string;
  level: string;
  area: string;
  parent_id: string;
  metric_unit: string;
  start_value: string;
  target_value: string;
  current_value: string;
  due_date: string;
  goal_type: string;
  progress_mode: string;
  progress_manual: string;
  linked_metric: string;
  achievable_confirmed: boolean;
}

/** "number": the field's text is not a number it can read (the number-field rules say why). */
export type GoalFormError =
  "required" | "too_long" | "bad_date" | "pct_range" | "linked_required" | "number";
export type GoalFormField = keyof GoalFormInput;
export type GoalFormErrors = Partial<Record<GoalFormField, GoalFormError>>;

export interface GoalFormValues {
  title: string;
  description: string | null;
  level: GoalLevel;
  area: GoalArea;
  parent_id: string | null;
  metric_unit: string | null;
  start_value: number | null;
  target_value: number | null;
  current_value: number | null;
  due_date: string | null;
  goal_type: GoalType;
  progress_mode: ProgressMode;
  progress_manual: number | null;
  linked_metric: string | null;
  achievable_confirmed: boolean;
}

export type GoalFormResult =
  { ok: true; values: GoalFormValues } | { ok: false; errors: GoalFormErrors };

export const TITLE_MAX_LENGTH = 200;

function blankToNull(text: string): string | null {
  const trimmed = text.trim();
  return trimmed === "" ? null : trimmed;
}

/** The number fields of the form; a blank one means "no value". */
export const GOAL_NUMBER_FIELDS = [
  "start_value",
  "target_value",
  "current_value",
  "progress_manual",
] as const satisfies readonly GoalFormField[];

/**
 * The form's starting state for an existing goal; numbers are written so that they read back in
 * `language` (the interface language code).
 */
export function goalToFormInput(goal: Goal, language = "ru"): GoalFormInput {
  const numberToInput = (value: number | null) => decimalInputText(value, language);
  return {
    title: goal.title,
    description: goal.description ?? "",
    level: goal.level,
    area: goal.area,
    parent_id: goal.parent_id ?? "",
    metric_unit: goal.metric_unit ?? "",
    start_value: numberToInput(goal.start_value),
    target_value: numberToInput(goal.target_value),
    current_value: numberToInput(goal.current_value),
    due_date: goal.due_date ?? "",
    goal_type: goal.goal_type,
    progress_mode: goal.progress_mode,
    progress_manual: numberToInput(goal.progress_manual),
    linked_metric: goal.linked_metric ?? "",
    achievable_confirmed: goal.achievable_confirmed,
  };
}

/**
 * Checks the form; numbers are read in `language`. A number field whose text cannot be read is an
 * error: nothing is saved rather than an empty value in its place.
 */
export function validateGoalForm(input: GoalFormInput, language = "ru"): GoalFormResult {
  const errors: GoalFormErrors = {};
  const numbers: Partial<Record<(typeof GOAL_NUMBER_FIELDS)[number], number | null>> = {};
  for (const field of GOAL_NUMBER_FIELDS) {
    const result = parseOptionalDecimal(input[field], language);
    if (result.ok) numbers[field] = result.value;
    else errors[field] = "number";
  }

  const title = input.title.trim();
  if (title === "") errors.title = "required";
  else if ([...title].length > TITLE_MAX_LENGTH) errors.title = "too_long";

  const dueDate = blankToNull(input.due_date);
  if (dueDate !== null && !isCalendarDate(dueDate)) errors.due_date = "bad_date";

  const progressManual = numbers.progress_manual ?? null;
  if (progressManual !== null && (progressManual < 0 || progressManual > 100)) {
    errors.progress_manual = "pct_range";
  }

  const goalType = isOneOf(GOAL_TYPES, input.goal_type) ? input.goal_type : "classic";
  const progressMode = isOneOf(PROGRESS_MODES, input.progress_mode) ? input.progress_mode : "auto";
  const linkedMetric = input.linked_metric === "" ? null : input.linked_metric;
  if (goalType === "classic" && progressMode === "linked" && linkedMetric === null) {
    errors.linked_metric = "linked_required";
  }

  if (!isOneOf(GOAL_LEVELS, input.level) || !isOneOf(GOAL_AREAS, input.area)) {
    // The choosers only offer valid values; a stray one is a programming error, not a user mistake.
    throw new Error(`Unknown goal level or area: ${input.level}, ${input.area}`);
  }

  if (Object.keys(errors).length > 0) return { ok: false, errors };
  return {
    ok: true,
    values: {
      title,
      description: blankToNull(input.description),
      level: input.level,
      area: input.area,
      parent_id: input.parent_id === "" ? null : input.parent_id,
      metric_unit: blankToNull(input.metric_unit),
      start_value: numbers.start_value ?? null,
      target_value: numbers.target_value ?? null,
      current_value: numbers.current_value ?? null,
      due_date: dueDate,
      goal_type: goalType,
      progress_mode: progressMode,
      progress_manual: progressManual,
      linked_metric: linkedMetric,
      achievable_confirmed: input.achievable_confirmed,
    },
  };
}

/**
 * The update an edit-form save writes. The parent changes only through a move (which checks
 * the hierarchy) and the current value has no input, so neither is written from the form.
 */
export type GoalFormPatch = Omit<GoalFormValues, "parent_id" | "current_value">;

export function formValuesToPatch(values: GoalFormValues): GoalFormPatch {
  const patch: Partial<GoalFormValues> = { ...values };
  delete patch.parent_id;
  delete patch.current_value;
  return patch as GoalFormPatch;
}
