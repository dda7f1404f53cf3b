import { useState } from "react";
import { t } from "@shell/i18n/translate";
import { FormDialog } from "@shell/ui/FormDialog";
import { TextField } from "@shell/ui/TextField";
import { useToast } from "@shell/ui/toastContext";
import type { ProductInput } from "../foodRepository";
import { readLenientNumber } from "../formNumbers";
import { useHealthMutation } from "../useHealthMutations";
import styles from "./HealthPage.module.css";

const FIELDS = [
  ["kcal", "health.products.kcal"],
  ["protein", "health.products.protein"],
  ["fat", "health.products.fat"],
  ["carbs", "health.products.carbs"],
] as const;

/** A new own product: name and the figures per 100 g; empty macros are stored as unknown. */
export function ProductEditor({ onClose }: { onClose: () => void }) {
  const toast = useToast();
  const [name, setName] = useState("");
  const [figures, setFigures] = useState({ kcal: "", protein: "", fat: "", carbs: "" });
  const kcal = readLenientNumber(figures.kcal);
  const ready = name.trim() !== "" && kcal !== null && kcal >= 0;
  const create = useHealthMutation((repo, input: ProductInput) => repo.createProduct(input), {
    onSuccess: () => {
      toast.show(t("health.saved"), "success");
      onClose();
    },
  });
  return (
    <FormDialog
      title={t("health.products.add")}
      description={t("health.products.per100")}
      submitLabel={t("common.save")}
      submitDisabled={!ready}
      busy={create.isPending}
      onSubmit={() =>
        create.mutate({
          name,
          kcal_100: kcal ?? 0,
          protein_100: readLenientNumber(figures.protein),
          fat_100: readLenientNumber(figures.fat),
          carbs_100: readLenientNumber(figures.carbs),
        })
      }
      onClose={onClose}
    >
      <div className={styles.form}>
        <TextField label={t("health.products.name")} value={name} onValueChange={setName} />
        {FIELDS.map(([key, label]) => (
          <TextField
            key={key}
            label={t(label)}
            inputMode="decimal"
            value={figures[key]}
            onValueChange={(value) => setFigures((f) => ({ ...f, [key]: value }))}
          />
        ))}
      </div>
    </FormDialog>
  );
}
