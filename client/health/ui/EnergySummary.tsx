import { formatNumber } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { Card } from "@shell/ui/Card";
import { ProgressBar } from "@shell/ui/ProgressBar";
import type { HealthDay } from "../dayView";
import { eatenBarPercent } from "../energyTarget";
import styles from "./HealthPage.module.css";

const whole = (value: number) => formatNumber(value, { maximumFractionDigits: 0 });
const oneDecimal = (value: number | null) => formatNumber(value ?? 0, { maximumFractionDigits: 1 });

/** Eaten, target and workouts of the day, with the eaten share of the day's allowance. */
export function EnergySummary({ day }: { day: HealthDay }) {
  const { eaten, burned } = day.summary;
  return (
    <Card>
      <div className={styles.summary}>
        <div>
          <p className={styles.figureLabel}>{t("health.summary.eaten")}</p>
          <p className={styles.figure} data-testid="health-eaten">
            {t("health.kcal", { value: whole(eaten.kcal) })}
          </p>
          <p className={styles.note}>
            {t("health.pfc", {
              p: oneDecimal(eaten.protein),
              f: oneDecimal(eaten.fat),
              c: oneDecimal(eaten.carbs),
            })}
          </p>
        </div>
        <div>
          <p className={styles.figureLabel}>{t("health.summary.norm")}</p>
          <p className={styles.figure} data-testid="health-target">
            {day.target === null ? "—" : t("health.kcal", { value: whole(day.target) })}
          </p>
          {day.target === null ? <p className={styles.note}>{t("health.summary.noNorm")}</p> : null}
        </div>
        <div>
          <p className={styles.figureLabel}>{t("health.summary.burned")}</p>
          <p className={styles.figure} data-testid="health-burned">
            {t("health.kcal", { value: whole(burned) })}
          </p>
        </div>
      </div>
      <ProgressBar
        value={eatenBarPercent(eaten.kcal, day.target, burned)}
        label={t("health.summary.bar")}
      />
    </Card>
  );
}
