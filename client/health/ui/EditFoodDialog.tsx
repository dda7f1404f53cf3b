import { useState } from "react";
import { decimalInputText, roundHalfUp } from "@data/numbers";
import { t, useActiveLocale } from "@shell/i18n/translate";
import { Field } from "@shell/ui/Field";
import { FormDialog } from "@shell/ui/FormDialog";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { TextField } from "@shell/ui/TextField";
import { localizeFoodTitle } from "../builtinCatalogue";
import { readLenientNumber } from "../formNumbers";
import { mealLabel } from "../labels";
import { type FoodEntry, MEALS } from "../model";
import { type FoodChange, MAX_PORTION_G } from "../nutrition";
import { useHealthMutation } from "../useHealthMutations";
import styles from "./HealthPage.module.css";

/** Meal and weight of an entry (its figures scale), or the kcal of an entry without weight. */
export function EditFoodDialog({ entry, onClose }: { entry: FoodEntry; onClose: () => void }) {
  const locale = useActiveLocale();
  const weighed = entry.grams !== null && entry.grams > 0;
  const [meal, setMeal] = useState(entry.meal ?? "snack");
  const [text, setText] = useState(decimalInputText(weighed ? entry.grams : entry.kcal, locale));
  const value = readLenientNumber(text);
  const tooMuch = weighed && value !== null && value > MAX_PORTION_G;
  const valid = weighed
    ? value !== null && value > 0 && value <= MAX_PORTION_G
    : value !== null && value >= 0;
  const save = useHealthMutation((repo, change: FoodChange) => repo.updateFood(entry, change), {
    onSuccess: onClose,
  });
  const liveKcal =
    weighed && valid && entry.grams ? roundHalfUp((entry.kcal * (value ?? 0)) / entry.grams) : null;

  return (
    <FormDialog
      title={t("health.food.editTitle")}
      description={localizeFoodTitle(entry.title, locale)}
      submitLabel={t("common.save")}
      submitDisabled={!valid}
      busy={save.isPending}
      onSubmit={() => {
        if (value === null) return;
        save.mutate(
          weighed
            ? { meal, grams: value, kcal: entry.kcal }
            : { meal, grams: entry.grams, kcal: value },
        );
      }}
      onClose={onClose}
    >
      <div className={styles.form}>
        <Field label={t("health.food.meal")}>
          {(control) => (
            <OptionSelect
              {...control}
              value={meal}
              options={MEALS}
              labelOf={mealLabel}
              onChange={setMeal}
            />
          )}
        </Field>
        <TextField
          label={weighed ? t("health.food.grams") : t("health.food.kcal")}
          error={tooMuch ? t("health.food.tooMuch", { max: MAX_PORTION_G }) : undefined}
          inputMode="decimal"
          value={text}
          onValueChange={setText}
        />
        {liveKcal !== null ? (
          <p className={styles.note}>{t("health.food.kcalLine", { kcal: liveKcal })}</p>
        ) : null}
      </div>
    </FormDialog>
  );
}
