import { useState } from "react";
import { decimalInputText } from "@data/numbers";
import { t, useActiveLocale } from "@shell/i18n/translate";
import { Field } from "@shell/ui/Field";
import { FormDialog } from "@shell/ui/FormDialog";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { TextField } from "@shell/ui/TextField";
import { useToast } from "@shell/ui/toastContext";
import { isTargetTooLow } from "../energyTarget";
import { profileFromForm, readLenientNumber } from "../formNumbers";
import { factorLabel } from "../labels";
import { ACTIVITY_FACTORS, type HealthProfile } from "../model";
import { useHealthMutation } from "../useHealthMutations";
import styles from "./HealthPage.module.css";

type SexChoice = "" | "m" | "f";
const SEXES: readonly SexChoice[] = ["", "m", "f"];
const FACTORS = ACTIVITY_FACTORS.map(String);

const sexLabel = (sex: SexChoice) =>
  sex === "m" ? t("health.profile.male") : sex === "f" ? t("health.profile.female") : "—";

/** Sex, year of birth, height, everyday activity and an optional own target. */
export function ProfileDialog({
  profile,
  onClose,
}: {
  profile: HealthProfile | null;
  onClose: () => void;
}) {
  const locale = useActiveLocale();
  const toast = useToast();
  const [form, setForm] = useState({
    sex: (profile?.sex ?? "") as SexChoice,
    birthYear: profile?.birth_year ? String(profile.birth_year) : "",
    height: decimalInputText(profile?.height_cm ?? null, locale),
    factor: String(profile?.activity_factor ?? 1.2),
    target: profile?.kcal_target ? String(profile.kcal_target) : "",
  });
  const ready = profileFromForm(form);
  const save = useHealthMutation((repo, next: HealthProfile) => repo.setProfile(next), {
    onSuccess: () => {
      toast.show(t("health.saved"), "success");
      onClose();
    },
  });
  const set = (patch: Partial<typeof form>) => setForm((current) => ({ ...current, ...patch }));
  const targetValue = readLenientNumber(form.target);
  const tooLow = isTargetTooLow(targetValue);
  const targetRefused = targetValue !== null && targetValue < 0;

  return (
    <FormDialog
      title={t("health.profile.title")}
      description={t("health.profile.intro")}
      submitLabel={t("common.save")}
      submitDisabled={ready === null}
      busy={save.isPending}
      onSubmit={() => {
        if (ready) save.mutate(ready);
      }}
      onClose={onClose}
    >
      <div className={styles.form}>
        <Field label={t("health.profile.sex")}>
          {(control) => (
            <OptionSelect
              {...control}
              value={form.sex}
              options={SEXES}
              labelOf={sexLabel}
              onChange={(sex) => set({ sex })}
            />
          )}
        </Field>
        <TextField
          label={t("health.profile.birthYear")}
          inputMode="numeric"
          value={form.birthYear}
          onValueChange={(value) => set({ birthYear: value })}
        />
        <TextField
          label={t("health.profile.height")}
          inputMode="decimal"
          value={form.height}
          onValueChange={(value) => set({ height: value })}
        />
        <Field label={t("health.profile.factor")} hint={t("health.profile.factorHint")}>
          {(control) => (
            <OptionSelect
              {...control}
              value={form.factor}
              options={FACTORS}
              labelOf={(factor) => factorLabel(Number(factor))}
              onChange={(factor) => set({ factor })}
            />
          )}
        </Field>
        <TextField
          label={t("health.profile.target")}
          hint={tooLow && !targetRefused ? t("health.profile.tooLow") : undefined}
          error={targetRefused ? t("health.negative") : undefined}
          inputMode="numeric"
          value={form.target}
          onValueChange={(value) => set({ target: value })}
        />
      </div>
    </FormDialog>
  );
}
