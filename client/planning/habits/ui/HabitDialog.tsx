import { useId, useState, type FormEvent } from "react";
import { useHasBot } from "@cloud/cloudContext";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Checkbox } from "@shell/ui/Checkbox";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { SegmentedControl } from "@shell/ui/SegmentedControl";
import { TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { offeredGoals } from "../goalChoices";
import {
  canSave,
  draftOf,
  habitValuesOf,
  type HabitDraft,
  timesPerWeek as habitTimes,
  toggledWeekday,
} from "../habitForm";
import { type Habit, type ScheduleType, WEEKDAYS } from "../model";
import { useCreateHabit, useRemoveHabit, useUpdateHabit } from "../useHabitMutations";
import { useGoalChoices } from "../useHabitQueries";
import { weekdayLabel } from "./habitLabels";
import styles from "./HabitDialog.module.css";

interface HabitDialogProps {
  /** null for a new habit. */
  habit: Habit | null;
  onClose: () => void;
}

export function HabitDialog({ habit, onClose }: HabitDialogProps) {
  const formId = useId();
  const streaksHintId = useId();
  const [draft, setDraft] = useState<HabitDraft>(() => draftOf(habit));
  // Only the chat bot sends the reminder; a stored time stays as it is without one.
  const hasBot = useHasBot();
  const [confirmingDelete, setConfirmingDelete] = useState(false);
  const toast = useToast();
  const goals = useGoalChoices();
  const create = useCreateHabit();
  const update = useUpdateHabit();
  const remove = useRemoveHabit();
  const busy = create.isPending || update.isPending || remove.isPending;
  const change = (patch: Partial<HabitDraft>) => setDraft((current) => ({ ...current, ...patch }));

  const goalOptions = offeredGoals(goals.data ?? [], habit?.goal_id ?? null);
  const goalTitles = new Map(goalOptions.map((goal) => [goal.id, goal.title]));
  // A goal that is not among the loaded choices stays chosen until the list knows it.
  const goalIds = ["", ...goalOptions.map((goal) => goal.id)];
  if (draft.goalId !== "" && !goalIds.includes(draft.goalId)) goalIds.push(draft.goalId);

  const saved = () => {
    toast.success(t("habits.saved"));
    onClose();
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (busy || !canSave(draft)) return;
    const values = habitValuesOf(draft, habit?.archived ?? false);
    if (habit) update.mutate({ id: habit.id, patch: values }, { onSuccess: saved });
    else create.mutate(values, { onSuccess: saved });
  };

  const scheduleSegments = (["daily", "weekdays", "times_per_week"] as const).map((value) => ({
    value,
    label: t(`habits.schedule.${value}`),
  }));

  return (
    <Dialog
      open
      onClose={() => (busy ? undefined : onClose())}
      title={habit ? habit.title : t("habits.add")}
      footer={
        <>
          {habit ? (
            confirmingDelete ? (
              <Button
                variant="danger"
                className={styles.delete}
                disabled={busy}
                autoFocus
                onClick={() => remove.mutate(habit.id, { onSuccess: onClose })}
              >
                {t("habits.deleteConfirm")}
              </Button>
            ) : (
              <Button
                variant="outline"
                className={styles.delete}
                disabled={busy}
                onClick={() => setConfirmingDelete(true)}
              >
                {t("common.delete")}
              </Button>
            )
          ) : null}
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            {t("common.cancel")}
          </Button>
          <Button type="submit" form={formId} disabled={busy || !canSave(draft)}>
            {t("common.save")}
          </Button>
        </>
      }
    >
      <form id={formId} className={styles.form} onSubmit={submit} noValidate>
        <Field label={t("habits.fields.title")}>
          {(control) => (
            <TextInput
              {...control}
              autoFocus
              value={draft.title}
              onChange={(event) => change({ title: event.target.value })}
            />
          )}
        </Field>
        <Field label={t("habits.fields.min")} hint={t("habits.fields.minHint")}>
          {(control) => (
            <TextInput
              {...control}
              value={draft.min}
              onChange={(event) => change({ min: event.target.value })}
            />
          )}
        </Field>
        <div className={styles.group}>
          {/* The radio group carries the same name for assistive technology. */}
          <span className={styles.label} aria-hidden="true">
            {t("habits.fields.schedule")}
          </span>
          <SegmentedControl<ScheduleType>
            label={t("habits.fields.schedule")}
            value={draft.scheduleType}
            segments={scheduleSegments}
            onChange={(scheduleType) => change({ scheduleType })}
          />
          {draft.scheduleType === "weekdays" ? (
            <div role="group" aria-label={t("habits.schedule.weekdays")} className={styles.days}>
              {WEEKDAYS.map((day) => (
                <Button
                  key={day}
                  size="small"
                  variant={draft.weekdays.includes(day) ? "primary" : "outline"}
                  aria-pressed={draft.weekdays.includes(day)}
                  onClick={() => change({ weekdays: toggledWeekday(draft.weekdays, day) })}
                >
                  {weekdayLabel(day)}
                </Button>
              ))}
            </div>
          ) : null}
          {draft.scheduleType === "times_per_week" ? (
            <Field label={t("habits.fields.times")} className={styles.times}>
              {(control) => (
                <TextInput
                  {...control}
                  type="number"
                  inputMode="numeric"
                  min={1}
                  max={7}
                  step={1}
                  value={draft.times}
                  onChange={(event) => change({ times: event.target.value })}
                  onBlur={() => change({ times: String(habitTimes(draft.times)) })}
                />
              )}
            </Field>
          ) : null}
        </div>
        <Field label={t("habits.fields.goal")}>
          {(control) => (
            <OptionSelect
              {...control}
              value={draft.goalId}
              options={goalIds}
              labelOf={(id) =>
                id === "" ? t("habits.fields.noGoal") : (goalTitles.get(id) ?? t("common.loading"))
              }
              onChange={(goalId) => change({ goalId })}
            />
          )}
        </Field>
        {hasBot ? (
          <Field label={t("habits.fields.remind")} hint={t("habits.fields.remindHint")}>
            {(control) => (
              <TextInput
                {...control}
                type="time"
                className={styles.time}
                value={draft.remind}
                onChange={(event) => change({ remind: event.target.value })}
              />
            )}
          </Field>
        ) : null}
        <div>
          <Checkbox
            label={t("habits.fields.streaks")}
            checked={draft.streaks}
            aria-describedby={streaksHintId}
            onChange={(event) => change({ streaks: event.target.checked })}
          />
          <p id={streaksHintId} className={styles.hint}>
            {t("habits.fields.streaksHint")}
          </p>
        </div>
      </form>
    </Dialog>
  );
}
