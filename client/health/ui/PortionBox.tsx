import { useState } from "react";
import { formatNumber } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { TextField } from "@shell/ui/TextField";
import { readLenientNumber } from "../formNumbers";
import type { Per100 } from "../model";
import { MAX_PORTION_G, nutrientsForGrams } from "../nutrition";
import styles from "./HealthPage.module.css";

const oneDecimal = (value: number | null) => formatNumber(value ?? 0, { maximumFractionDigits: 1 });

/** Grams of a chosen product or dish with the live result; Add is refused above 3000 g. */
export function PortionBox({
  name,
  per100,
  approx,
  busy,
  onAdd,
}: {
  name: string;
  per100: Per100;
  approx: boolean;
  busy: boolean;
  onAdd: (grams: number) => void;
}) {
  const [text, setText] = useState("100");
  const grams = readLenientNumber(text);
  const tooMuch = grams !== null && grams > MAX_PORTION_G;
  const valid = grams !== null && grams > 0 && !tooMuch;
  const result = valid ? nutrientsForGrams(per100, grams) : null;
  return (
    <form
      className={styles.portion}
      aria-label={name}
      onSubmit={(event) => {
        event.preventDefault();
        if (valid && !busy) onAdd(grams);
      }}
    >
      <strong>{name}</strong>
      <div className={styles.inline}>
        <TextField
          label={t("health.food.grams")}
          error={tooMuch ? t("health.food.tooMuch", { max: MAX_PORTION_G }) : undefined}
          hint={approx ? t("health.food.approxHint") : undefined}
          autoFocus
          inputMode="decimal"
          value={text}
          onValueChange={setText}
        />
        <Button type="submit" disabled={!valid || busy}>
          {t("health.food.add")}
        </Button>
      </div>
      {result ? (
        <p className={styles.note}>
          {t("health.food.result", {
            kcal: result.kcal,
            p: oneDecimal(result.protein),
            f: oneDecimal(result.fat),
            c: oneDecimal(result.carbs),
          })}
        </p>
      ) : null}
    </form>
  );
}
