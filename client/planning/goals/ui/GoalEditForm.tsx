import { ignoreShownFailure } from "@data/useDomainMutation";
import { useState, type FormEvent } from "react";
import { currentLocale, t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Checkbox } from "@shell/ui/Checkbox";
import { Field } from "@shell/ui/Field";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { useToast } from "@shell/ui/toastContext";
import { DateInput, TextArea, TextInput } from "@shell/ui/TextInput";
import {
  formValuesToPatch,
  goalToFormInput,
  validateGoalForm,
  type GoalFormErrors,
  type GoalFormInput,
} from "../goalForm";
import { levelsBelow } from "../hierarchy";
import {
  GOAL_LEVELS,
  GOAL_TYPES,
  PROGRESS_MODES,
  selectableAreas,
  type Goal,
  type GoalArea,
  type GoalLevel,
  type GoalType,
  type ProgressMode,
} from "../model";
import { useUpdateGoal } from "../useGoalMutations";
import { useBusinessChoices } from "../useGoalQueries";
import {
  areaLabel,
  formErrorText,
  levelLabel,
  progressModeLabel,
  typeHint,
  typeLabel,
} from "./goalLabels";
import styles from "./GoalForms.module.css";
import { linkedSourceLabel, linkedSourceOptions } from "./linkedSourceLabel";

interface GoalEditFormProps {
  goal: Goal;
  parent: Goal | null;
  hasChildren: boolean;
  onDone: () => void;
}

export function GoalEditForm({ goal, parent, hasChildren, onDone }: GoalEditFormProps) {
  const [form, setForm] = useState<GoalFormInput>(() => goalToFormInput(goal, currentLocale()));
  const [errors, setErrors] = useState<GoalFormErrors>({});
  const update = useUpdateGoal();
  const businesses = useBusinessChoices(form.progress_mode === "linked").data ?? [];
  const toast = useToast();
  const set = <K extends keyof GoalFormInput>(key: K, value: GoalFormInput[K]) =>
    setForm((current) => ({ ...current, [key]: value }));
  const errorOf = (key: keyof GoalFormInput) => {
    const error = errors[key];
    const text = form[key];
    return error ? formErrorText(error, typeof text === "string" ? text : "") : undefined;
  };

  const levels = parent ? levelsBelow(parent.level) : [...GOAL_LEVELS];
  const goalType = form.goal_type as GoalType;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    // Nothing is saved while any field, a number above all, cannot be read.
    const result = validateGoalForm(form, currentLocale());
    if (!result.ok) {
      setErrors(result.errors);
      return;
    }
    setErrors({});
    update.mutateAsync({ id: goal.id, patch: formValuesToPatch(result.values) }).then(() => {
      toast.success(t("goals.saved"));
      onDone();
    }, ignoreShownFailure);
  };

  return (
    <form className={styles.form} onSubmit={submit} noValidate aria-label={t("goals.actions.edit")}>
      <Field label={t("goals.fields.title")} error={errorOf("title")}>
        {(control) => (
          <TextInput
            {...control}
            autoFocus
            value={form.title}
            onChange={(e) => set("title", e.target.value)}
          />
        )}
      </Field>
      <Field label={t("goals.fields.description")}>
        {(control) => (
          <TextArea
            {...control}
            value={form.description}
            onChange={(e) => set("description", e.target.value)}
          />
        )}
      </Field>
      <div className={styles.row}>
        <Field label={t("goals.fields.level")}>
          {(control) => (
            <OptionSelect<GoalLevel>
              {...control}
              value={form.level as GoalLevel}
              disabled={hasChildren}
              options={levels.includes(goal.level) ? levels : [goal.level, ...levels]}
              labelOf={levelLabel}
              onChange={(level) => set("level", level)}
            />
          )}
        </Field>
        <Field label={t("goals.fields.area")}>
          {(control) => (
            <OptionSelect<GoalArea>
              {...control}
              value={form.area as GoalArea}
              options={selectableAreas(goal.area)}
              labelOf={areaLabel}
              onChange={(area) => set("area", area)}
            />
          )}
        </Field>
      </div>
      <div className={styles.row}>
        <Field label={t("goals.fields.metricUnit")} hint={t("goals.fields.metricUnitHint")}>
          {(control) => (
            <TextInput
              {...control}
              value={form.metric_unit}
              onChange={(e) => set("metric_unit", e.target.value)}
            />
          )}
        </Field>
        <Field label={t("goals.fields.dueDate")} error={errorOf("due_date")}>
          {(control) => (
            <DateInput
              {...control}
              value={form.due_date}
              onChange={(e) => set("due_date", e.target.value)}
            />
          )}
        </Field>
      </div>
      <div className={styles.row}>
        <Field label={t("goals.fields.startValue")} error={errorOf("start_value")}>
          {(control) => (
            <TextInput
              {...control}
              inputMode="decimal"
              value={form.start_value}
              onChange={(e) => set("start_value", e.target.value)}
            />
          )}
        </Field>
        <Field label={t("goals.fields.targetValue")} error={errorOf("target_value")}>
          {(control) => (
            <TextInput
              {...control}
              inputMode="decimal"
              value={form.target_value}
              onChange={(e) => set("target_value", e.target.value)}
            />
          )}
        </Field>
      </div>
      <Field label={t("goals.fields.goalType")} hint={typeHint(goalType)}>
        {(control) => (
          <OptionSelect<GoalType>
            {...control}
            value={goalType}
            options={GOAL_TYPES}
            labelOf={typeLabel}
            onChange={(type) => set("goal_type", type)}
          />
        )}
      </Field>
      {goalType === "classic" ? (
        <Field label={t("goals.fields.progressMode")}>
          {(control) => (
            <OptionSelect<ProgressMode>
              {...control}
              value={form.progress_mode as ProgressMode}
              options={PROGRESS_MODES}
              labelOf={progressModeLabel}
              onChange={(mode) => set("progress_mode", mode)}
            />
          )}
        </Field>
      ) : null}
      {goalType === "classic" && form.progress_mode === "linked" ? (
        <Field
          label={t("goals.fields.linkedMetric")}
          hint={t("goals.fields.linkedHint")}
          error={errorOf("linked_metric")}
        >
          {(control) => (
            <OptionSelect
              {...control}
              value={form.linked_metric}
              options={["", ...linkedSourceOptions(goal.linked_metric, businesses)]}
              labelOf={(key) => (key === "" ? "" : linkedSourceLabel(key, businesses))}
              onChange={(key) => set("linked_metric", key)}
            />
          )}
        </Field>
      ) : null}
      {goalType === "classic" && form.progress_mode === "manual" ? (
        <Field label={t("goals.fields.progressManual")} error={errorOf("progress_manual")}>
          {(control) => (
            <TextInput
              {...control}
              inputMode="decimal"
              value={form.progress_manual}
              onChange={(e) => set("progress_manual", e.target.value)}
            />
          )}
        </Field>
      ) : null}
      <Checkbox
        label={t("goals.fields.achievable")}
        checked={form.achievable_confirmed}
        onChange={(e) => set("achievable_confirmed", e.target.checked)}
      />
      <div className={styles.actions}>
        <Button variant="ghost" onClick={onDone} disabled={update.isPending}>
          {t("common.cancel")}
        </Button>
        <Button type="submit" disabled={update.isPending}>
          {t("common.save")}
        </Button>
      </div>
    </form>
  );
}
