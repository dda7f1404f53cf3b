import { useState } from "react";
import { useHasBot } from "@cloud/cloudContext";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { t } from "@shell/i18n/translate";
import { Checkbox } from "@shell/ui/Checkbox";
import { Field } from "@shell/ui/Field";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { TextField } from "@shell/ui/TextField";
import { DateInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { type MedForm, medFormOf, newMedForm, readMedForm } from "../../medical/medicalForms";
import { foodTimings, type Med, type MedInput } from "../../medical/medicalModel";
import { useHealthMutation } from "../../useHealthMutations";
import { EditorDialog } from "./EditorDialog";
import styles from "./Medical.module.css";

const foodChoices = ["none", ...foodTimings] as const;

export function MedDialog({
  med,
  today,
  onClose,
}: {
  med: Med | null;
  today: string;
  onClose: () => void;
}) {
  const toast = useToast();
  // Only the chat bot sends these reminders; a stored choice stays as it is without one.
  const hasBot = useHasBot();
  const [form, setForm] = useState<MedForm>(() => (med ? medFormOf(med) : newMedForm(today)));
  const [error, setError] = useState<"name" | "times" | "start" | null>(null);
  const set = (patch: Partial<MedForm>) => setForm((current) => ({ ...current, ...patch }));
  const save = useHealthMutation((repo, values: MedInput) =>
    med ? repo.medical.meds.update(med.id, values) : repo.medical.meds.create(values),
  );
  const remove = useHealthMutation((repo, id: string) => repo.medical.meds.softDelete(id));

  const submit = () => {
    const result = readMedForm(form);
    if (!result.ok) {
      setError(result.field);
      return;
    }
    save.mutateAsync(result.values).then(() => {
      toast.success(t("health.meds.saved"));
      onClose();
    }, ignoreShownFailure);
  };

  return (
    <EditorDialog
      title={t("health.meds.edit")}
      busy={save.isPending || remove.isPending}
      onSave={submit}
      onDelete={
        med
          ? () =>
              remove.mutateAsync(med.id).then(() => {
                toast.success(t("health.meds.deleted"));
                onClose();
              }, ignoreShownFailure)
          : undefined
      }
      onClose={onClose}
    >
      <div className={styles.form}>
        <TextField
          label={t("health.meds.name")}
          required
          autoFocus
          value={form.name}
          error={error === "name" ? t("health.meds.required") : undefined}
          onValueChange={(name) => set({ name })}
        />
        <TextField
          label={t("health.meds.dose")}
          placeholder={t("health.meds.dosePlaceholder")}
          value={form.dose}
          onValueChange={(dose) => set({ dose })}
        />
        <div className={styles.pair}>
          <TextField
            label={t("health.meds.times")}
            placeholder="08:00, 20:00"
            hint={t("health.meds.timesHint")}
            error={error === "times" ? t("health.meds.badTimes") : undefined}
            value={form.times}
            onValueChange={(times) => set({ times })}
          />
          <TextField
            label={t("health.meds.everyDays")}
            inputMode="numeric"
            value={form.everyDays}
            onValueChange={(everyDays) => set({ everyDays })}
          />
        </div>
        <div className={styles.pair}>
          <Field
            label={t("health.meds.start")}
            error={error === "start" ? t("health.meds.startRequired") : undefined}
          >
            {(control) => (
              <DateInput
                {...control}
                required
                value={form.start}
                onChange={(event) => set({ start: event.target.value })}
              />
            )}
          </Field>
          <Field label={t("health.meds.end")}>
            {(control) => (
              <DateInput
                {...control}
                value={form.end}
                onChange={(event) => set({ end: event.target.value })}
              />
            )}
          </Field>
        </div>
        <Field label={t("health.meds.withFood")}>
          {(control) => (
            <OptionSelect
              {...control}
              value={form.withFood}
              options={foodChoices}
              labelOf={(choice) => t(`health.meds.food.${choice}`)}
              onChange={(withFood) => set({ withFood })}
            />
          )}
        </Field>
        <TextField
          label={t("health.meds.note")}
          value={form.note}
          onValueChange={(note) => set({ note })}
        />
        {hasBot ? (
          <>
            <Checkbox
              label={t("health.meds.remind")}
              checked={form.remind}
              onChange={(event) => set({ remind: event.target.checked })}
            />
            <p className={styles.note}>{t("health.meds.remindHint")}</p>
          </>
        ) : null}
      </div>
    </EditorDialog>
  );
}
