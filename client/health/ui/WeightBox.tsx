import { useEffect, useState } from "react";
import { decimalInputText } from "@data/numbers";
import { formatNumber } from "@shell/format/format";
import { t, useActiveLocale } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { TextField } from "@shell/ui/TextField";
import { useToast } from "@shell/ui/toastContext";
import type { HealthDay } from "../dayView";
import { readLenientNumber } from "../formNumbers";
import { useHealthMutation } from "../useHealthMutations";
import styles from "./HealthPage.module.css";

/** The day's weighing: typed and saved for the shown day; a second save replaces it. */
export function WeightBox({ day }: { day: HealthDay }) {
  const locale = useActiveLocale();
  const toast = useToast();
  const [text, setText] = useState("");
  useEffect(() => {
    setText(decimalInputText(day.weighingKg, locale));
  }, [day.date, day.weighingKg, locale]);
  const save = useHealthMutation((repo, kg: number) => repo.setWeight(day.date, kg), {
    onSuccess: () => toast.show(t("health.saved"), "success"),
  });
  const submit = () => {
    const kg = readLenientNumber(text);
    if (kg !== null && kg > 0) save.mutate(kg);
  };
  let note: string | null = null;
  if (day.weighingKg === null) {
    note = t("health.weightNone");
    if (day.weightOnKg !== null) {
      const last = formatNumber(day.weightOnKg, { maximumFractionDigits: 1 });
      note += `. ${t("health.weightLast", { value: last })}`;
    }
  }
  return (
    <SectionCard title={t("health.weight")}>
      <form
        className={styles.form}
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <div className={styles.inline}>
          <TextField
            label={t("health.weightKg")}
            inputMode="decimal"
            value={text}
            onValueChange={setText}
          />
          <Button type="submit" disabled={save.isPending}>
            {t("health.weightSave")}
          </Button>
        </div>
        {note ? <p className={styles.note}>{note}</p> : null}
      </form>
    </SectionCard>
  );
}
