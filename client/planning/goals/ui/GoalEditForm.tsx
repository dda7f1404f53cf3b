import { useState, type FormEvent } from "react";
import { errorText } from "@data/bridge/errorText";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Checkbox } from "@shell/ui/Checkbox";
import { Field } from "@shell/ui/Field";
import { useToast } from "@shell/ui/toastContext";
import { DateInput, Select, TextArea, TextInput } from "@shell/ui/TextInput";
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
  type GoalType,
} from "../model";
import { useUpdateGoal } from "../useGoalMutations";
import { areaLabel, levelLabel, progressModeLabel, typeHint, typeLabel } from "./goalLabels";
import styles from "./GoalForms.module.css";
import { linkedSourceLabel, linkedSourceOptions } from "./linkedSourceLabel";

interface GoalEditFormProps {
  goal: Goal;
  parent: Goal | null;
  hasChildren: boolean;
  onDone: () => void;
}

export function GoalEditForm({ goal, parent, hasChildren, onDone }: GoalEditFormProps) {
  const [form, setForm] = useState<GoalFormInput>(() => goalToFormInput(goal));
  const [errors, setErrors] = useState<GoalFormErrors>({});
  const update = useUpdateGoal();
  const toast = useToast();
  const set = <K extends keyof GoalFormInput>(key: K, value: GoalFormInput[K]) =>
    setForm((current) => ({ ...current, [key]: value }));
  const errorOf = (key: keyof GoalFormInput) => {
    const error = errors[key];
    return error ? t(`goals.errors.${error}`) : undefined;
  };

  const levels = parent ? levelsBelow(parent.level) : [...GOAL_LEVELS];
  const goalType = form.goal_type as GoalType;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const result = validateGoalForm(form);
    if (!result.ok) {
      setErrors(result.errors);
      return;
    }
    setErrors({});
    update.mutate(
      { id: goal.id, patch: formValuesToPatch(result.values) },
      {
        onSuccess: () => {
          toast.success(t("goals.saved"));
          onDone();
        },
        onError: (failure) => toast.error(errorText(failure)),
      },
    );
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
            <Select
              {...control}
              value={form.level}
              disabled={hasChildren}
              onChange={(e) => set("level", e.target.value)}
            >
              {(levels.includes(goal.level) ? levels : [goal.level, ...levels]).map((level) => (
                <option key={level} value={level}>
                  {levelLabel(level)}
                </option>
              ))}
            </Select>
          )}
        </Field>
        <Field label={t("goals.fields.area")}>
          {(control) => (
            <Select {...control} value={form.area} onChange={(e) => set("area", e.target.value)}>
              {selectableAreas(goal.area).map((area) => (
                <option key={area} value={area}>
                  {areaLabel(area)}
                </option>
              ))}
            </Select>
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
        <Field label={t("goals.fields.startValue")}>
          {(control) => (
            <TextInput
              {...control}
              inputMode="decimal"
              value={form.start_value}
              onChange={(e) => set("start_value", e.target.value)}
            />
          )}
        </Field>
        <Field label={t("goals.fields.targetValue")}>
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
          <Select
            {...control}
            value={form.goal_type}
            onChange={(e) => set("goal_type", e.target.value)}
          >
            {GOAL_TYPES.map((type) => (
              <option key={type} value={type}>
                {typeLabel(type)}
              </option>
            ))}
          </Select>
        )}
      </Field>
      {goalType === "classic" ? (
        <Field label={t("goals.fields.progressMode")}>
          {(control) => (
            <Select
              {...control}
              value={form.progress_mode}
              onChange={(e) => set("progress_mode", e.target.value)}
            >
              {PROGRESS_MODES.map((mode) => (
                <option key={mode} value={mode}>
                  {progressModeLabel(mode)}
                </option>
              ))}
            </Select>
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
            <Select
              {...control}
              value={form.linked_metric}
              onChange={(e) => set("linked_metric", e.target.value)}
            >
              <option value="" />
              {linkedSourceOptions(goal.linked_metric).map((key) => (
                <option key={key} value={key}>
                  {linkedSourceLabel(key)}
                </option>
              ))}
            </Select>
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
