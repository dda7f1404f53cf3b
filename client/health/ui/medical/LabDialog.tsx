import { useState } from "react";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { t } from "@shell/i18n/translate";
import { Field } from "@shell/ui/Field";
import { TextField } from "@shell/ui/TextField";
import { DateInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import {
  type LabForm,
  labFormOf,
  newLabForm,
  nextLabForm,
  readLabForm,
} from "../../medical/medicalForms";
import type { LabInput, LabRow } from "../../medical/medicalModel";
import { useHealthMutation } from "../../useHealthMutations";
import { EditorDialog } from "./EditorDialog";
import styles from "./Medical.module.css";

/** One lab value; a new one can be saved with "+" to go on with the next value of the test. */
export function LabDialog({
  row,
  today,
  onClose,
}: {
  row: LabRow | null;
  today: string;
  onClose: () => void;
}) {
  const toast = useToast();
  const [form, setForm] = useState<LabForm>(() => (row ? labFormOf(row) : newLabForm(today)));
  const [missing, setMissing] = useState(false);
  const set = (patch: Partial<LabForm>) => setForm((current) => ({ ...current, ...patch }));
  const save = useHealthMutation((repo, values: LabInput) =>
    row ? repo.medical.labs.update(row.id, values) : repo.medical.labs.create(values),
  );
  const remove = useHealthMutation((repo, id: string) => repo.medical.labs.softDelete(id));

  const submit = (andNext: boolean) => {
    const values = readLabForm(form);
    if (!values) {
      setMissing(true);
      return;
    }
    setMissing(false);
    save.mutateAsync(values).then(() => {
      toast.success(t("health.labs.saved"));
      if (andNext) setForm(nextLabForm(form));
      else onClose();
    }, ignoreShownFailure);
  };
  const blank = (value: string) => missing && value.trim() === "";

  return (
    <EditorDialog
      title={t("health.labs.add")}
      busy={save.isPending || remove.isPending}
      onSave={() => submit(false)}
      onSaveAndNext={row ? undefined : () => submit(true)}
      onDelete={
        row
          ? () =>
              remove.mutateAsync(row.id).then(() => {
                toast.success(t("health.labs.deleted"));
                onClose();
              }, ignoreShownFailure)
          : undefined
      }
      onClose={onClose}
    >
      <div className={styles.form}>
        {missing ? (
          <p className={styles.error} role="alert">
            {t("health.labs.required")}
          </p>
        ) : null}
        <div className={styles.pair}>
          <Field label={t("health.labs.date")}>
            {(control) => (
              <DateInput
                {...control}
                required
                aria-invalid={blank(form.date) || undefined}
                value={form.date}
                onChange={(event) => set({ date: event.target.value })}
              />
            )}
          </Field>
          <TextField
            label={t("health.labs.panel")}
            required
            aria-invalid={blank(form.panel) || undefined}
            value={form.panel}
            onValueChange={(panel) => set({ panel })}
          />
        </div>
        <TextField
          label={t("health.labs.indicator")}
          required
          autoFocus
          aria-invalid={blank(form.indicator) || undefined}
          value={form.indicator}
          onValueChange={(indicator) => set({ indicator })}
        />
        <div className={styles.pair}>
          <TextField
            label={t("health.labs.value")}
            required
            aria-invalid={blank(form.value) || undefined}
            value={form.value}
            onValueChange={(value) => set({ value })}
          />
          <TextField
            label={t("health.labs.unit")}
            value={form.unit}
            onValueChange={(unit) => set({ unit })}
          />
        </div>
        <div className={styles.pair}>
          <TextField
            label={t("health.labs.ref")}
            placeholder="120–160"
            value={form.ref}
            onValueChange={(ref) => set({ ref })}
          />
          <TextField
            label={t("health.labs.lab")}
            value={form.lab}
            onValueChange={(lab) => set({ lab })}
          />
        </div>
        <TextField
          label={t("health.labs.note")}
          value={form.note}
          onValueChange={(note) => set({ note })}
        />
      </div>
    </EditorDialog>
  );
}
