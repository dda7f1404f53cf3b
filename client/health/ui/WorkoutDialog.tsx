import { useState } from "react";
import { formatNumber } from "@shell/format/format";
import { t, tDynamic, useActiveLocale } from "@shell/i18n/translate";
import { Checkbox } from "@shell/ui/Checkbox";
import { Field } from "@shell/ui/Field";
import { FormDialog } from "@shell/ui/FormDialog";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { TextField } from "@shell/ui/TextField";
import { useToast } from "@shell/ui/toastContext";
import { INTENSITY_MET, paceOf } from "../activityEnergy";
import type { HealthDay } from "../dayView";
import { activityTypeName, intensityLabel, styleLabel } from "../labels";
import { type Activity, type ActivityInput, INTENSITIES, SWIM_STYLES } from "../model";
import { useHealthMutation } from "../useHealthMutations";
import {
  emptyWorkoutForm,
  kindOfChoice,
  negativeWorkoutFields,
  previewKcal,
  readWorkoutForm,
  type WorkoutForm,
} from "../workoutForm";
import { workoutFormOf } from "../workoutForm";
import styles from "./HealthPage.module.css";

const BUILTIN_CHOICES = ["run", "walk", "swim"] as const;

/** Adding or editing a workout; a new own type can be created on the way. */
export function WorkoutDialog({
  day,
  activity,
  onClose,
}: {
  day: HealthDay;
  activity: Activity | null;
  onClose: () => void;
}) {
  const locale = useActiveLocale();
  const toast = useToast();
  const [form, setForm] = useState<WorkoutForm>(
    activity ? workoutFormOf(activity) : emptyWorkoutForm,
  );
  const set = (patch: Partial<WorkoutForm>) => setForm((current) => ({ ...current, ...patch }));
  const ownTypes = day.types.filter(
    (type) => !type.archived || type.id === activity?.custom_type_id,
  );
  const choices = [...BUILTIN_CHOICES, ...ownTypes.map((type) => type.id), "new"];
  const choiceLabel = (choice: string) => {
    if (choice === "new") return t("health.activity.newType");
    const own = ownTypes.find((type) => type.id === choice);
    return own ? activityTypeName(own.name, locale) : tDynamic(`health.activity.types.${choice}`);
  };
  const kind = kindOfChoice(form.choice);
  const negative = negativeWorkoutFields(form);
  const negativeError = (field: "distance" | "steps" | "kcal") =>
    negative.includes(field) ? t("health.negative") : undefined;
  const input = readWorkoutForm(form, day.date);
  const save = useHealthMutation(
    async (repo, values: { input: ActivityInput; form: WorkoutForm }) => {
      let next = values.input;
      if (values.form.choice === "new") {
        const created = await repo.createActivityType(
          values.form.newTypeName,
          INTENSITY_MET[values.form.intensity],
        );
        next = { ...next, custom_type_id: created.id };
      }
      return activity ? repo.updateActivity(activity.id, next) : repo.addActivity(next);
    },
    {
      onSuccess: () => {
        toast.show(t("health.saved"), "success");
        onClose();
      },
    },
  );

  let liveLine: string[] = [];
  if (input && (kind === "run" || kind === "walk") && input.distance_m && input.duration_sec) {
    const pace = paceOf(input.distance_m, input.duration_sec);
    if (pace) {
      liveLine.push(
        t("health.activity.pace", {
          pace: pace.pace,
          speed: formatNumber(pace.speed, { maximumFractionDigits: 1 }),
        }),
      );
    }
  }
  if (!form.manual) {
    if (day.weightOnKg === null) liveLine.push(t("health.weightNeeded"));
    else if (input) {
      const kcal = previewKcal(input, form, day.types, day.profile, day.weightOnKg);
      if (kcal !== null) liveLine.push(t("health.activity.kcalAuto", { kcal }));
    }
  }
  liveLine = liveLine.filter(Boolean);

  return (
    <FormDialog
      title={t("health.activity.title")}
      submitLabel={t("common.save")}
      submitDisabled={input === null}
      busy={save.isPending}
      onSubmit={() => {
        if (input) save.mutate({ input, form });
      }}
      onClose={onClose}
    >
      <div className={styles.form}>
        <Field label={t("health.activity.type")}>
          {(control) => (
            <OptionSelect
              {...control}
              value={form.choice}
              options={choices}
              labelOf={choiceLabel}
              onChange={(choice) => set({ choice })}
            />
          )}
        </Field>
        {form.choice === "new" ? (
          <>
            <TextField
              label={t("health.activity.typeName")}
              placeholder={t("health.activity.typeNameHint")}
              value={form.newTypeName}
              onValueChange={(value) => set({ newTypeName: value })}
            />
            <Field label={t("health.activity.intensity")}>
              {(control) => (
                <OptionSelect
                  {...control}
                  value={form.intensity}
                  options={INTENSITIES}
                  labelOf={intensityLabel}
                  onChange={(intensity) => set({ intensity })}
                />
              )}
            </Field>
          </>
        ) : null}
        {kind !== "custom" ? (
          <TextField
            label={
              kind === "swim" ? t("health.activity.distanceM") : t("health.activity.distanceKm")
            }
            inputMode="decimal"
            error={negativeError("distance")}
            value={form.distance}
            onValueChange={(value) => set({ distance: value })}
          />
        ) : null}
        <TextField
          label={t("health.activity.duration")}
          hint={t("health.activity.durationHint")}
          value={form.duration}
          onValueChange={(value) => set({ duration: value })}
        />
        {kind === "walk" ? (
          <TextField
            label={t("health.activity.steps")}
            hint={t("health.activity.stepsHint")}
            inputMode="numeric"
            error={negativeError("steps")}
            value={form.steps}
            onValueChange={(value) => set({ steps: value })}
          />
        ) : null}
        {kind === "swim" ? (
          <Field label={t("health.activity.style")}>
            {(control) => (
              <OptionSelect
                {...control}
                value={form.style}
                options={SWIM_STYLES}
                labelOf={styleLabel}
                onChange={(style) => set({ style })}
              />
            )}
          </Field>
        ) : null}
        {liveLine.length > 0 ? (
          <p className={styles.note} aria-live="polite">
            {liveLine.join(" · ")}
          </p>
        ) : null}
        <Checkbox
          label={t("health.activity.kcalManual")}
          checked={form.manual}
          onChange={(event) => set({ manual: event.target.checked })}
        />
        {form.manual ? (
          <TextField
            label={t("health.activity.kcal")}
            inputMode="numeric"
            error={negativeError("kcal")}
            value={form.kcal}
            onValueChange={(value) => set({ kcal: value })}
          />
        ) : null}
        <TextField
          label={t("health.activity.note")}
          value={form.note}
          onValueChange={(value) => set({ note: value })}
        />
      </div>
    </FormDialog>
  );
}
