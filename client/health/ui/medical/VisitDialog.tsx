import { useState } from "react";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { t } from "@shell/i18n/translate";
import { Field } from "@shell/ui/Field";
import { TextField } from "@shell/ui/TextField";
import { DateInput, TextArea } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import {
  newVisitForm,
  readVisitForm,
  type VisitForm,
  visitFormOf,
} from "../../medical/medicalForms";
import type { Visit, VisitInput } from "../../medical/medicalModel";
import { useHealthMutation } from "../../useHealthMutations";
import { EditorDialog } from "./EditorDialog";
import styles from "./Medical.module.css";

const longFields = ["reason", "conclusion", "recommendations"] as const;

export function VisitDialog({
  visit,
  today,
  onClose,
}: {
  visit: Visit | null;
  today: string;
  onClose: () => void;
}) {
  const toast = useToast();
  const [form, setForm] = useState<VisitForm>(() =>
    visit ? visitFormOf(visit) : newVisitForm(today),
  );
  const [missing, setMissing] = useState(false);
  const set = (patch: Partial<VisitForm>) => setForm((current) => ({ ...current, ...patch }));
  const save = useHealthMutation((repo, values: VisitInput) =>
    visit ? repo.medical.visits.update(visit.id, values) : repo.medical.visits.create(values),
  );
  const remove = useHealthMutation((repo, id: string) => repo.medical.visits.softDelete(id));

  const submit = () => {
    const values = readVisitForm(form);
    if (!values) {
      setMissing(true);
      return;
    }
    save.mutateAsync(values).then(() => {
      toast.success(t("health.visits.saved"));
      onClose();
    }, ignoreShownFailure);
  };

  return (
    <EditorDialog
      title={t("health.visits.title")}
      busy={save.isPending || remove.isPending}
      onSave={submit}
      onDelete={
        visit
          ? () =>
              remove.mutateAsync(visit.id).then(() => {
                toast.success(t("health.visits.deleted"));
                onClose();
              }, ignoreShownFailure)
          : undefined
      }
      onClose={onClose}
    >
      <div className={styles.form}>
        {missing ? (
          <p className={styles.error} role="alert">
            {t("health.visits.required")}
          </p>
        ) : null}
        <div className={styles.pair}>
          <Field label={t("health.visits.date")}>
            {(control) => (
              <DateInput
                {...control}
                required
                value={form.date}
                onChange={(event) => set({ date: event.target.value })}
              />
            )}
          </Field>
          <TextField
            label={t("health.visits.doctor")}
            placeholder={t("health.visits.doctorPlaceholder")}
            required
            autoFocus
            value={form.doctor}
            onValueChange={(doctor) => set({ doctor })}
          />
        </div>
        <TextField
          label={t("health.visits.clinic")}
          value={form.clinic}
          onValueChange={(clinic) => set({ clinic })}
        />
        {longFields.map((field) => (
          <Field key={field} label={t(`health.visits.${field}`)}>
            {(control) => (
              <TextArea
                {...control}
                rows={2}
                value={form[field]}
                onChange={(event) => set({ [field]: event.target.value })}
              />
            )}
          </Field>
        ))}
        <Field label={t("health.visits.nextDate")}>
          {(control) => (
            <DateInput
              {...control}
              value={form.nextDate}
              onChange={(event) => set({ nextDate: event.target.value })}
            />
          )}
        </Field>
      </div>
    </EditorDialog>
  );
}
