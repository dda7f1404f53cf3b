import { clsx } from "clsx";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { formatMoney } from "../money";
import type { Totals } from "../rates";
import styles from "./Finance.module.css";

/** Income, expenses and balance in the main currency, and how many items had no rate. */
export function TotalsCards({
  totals,
  main,
  onEnterRate,
}: {
  totals: Totals;
  main: string;
  /** Offers entering a missing rate by hand. */
  onEnterRate?: () => void;
}) {
  return (
    <div className={styles.stack}>
      <div className={styles.cards}>
        <div className={styles.figure}>
          <span>{t("finance.income")}</span>
          <strong data-testid="finance-income">{formatMoney(totals.income, main)}</strong>
        </div>
        <div className={styles.figure}>
          <span>{t("finance.expense")}</span>
          <strong data-testid="finance-expense">{formatMoney(totals.expense, main)}</strong>
        </div>
        <div className={styles.figure}>
          <span>{t("finance.balance")}</span>
          <strong
            data-testid="finance-balance"
            className={clsx(totals.balance < 0 && styles.negative)}
          >
            {formatMoney(totals.balance, main)}
          </strong>
        </div>
      </div>
      {totals.missingFx > 0 ? (
        <p className={styles.hint}>
          {t("finance.noFxCount", { n: totals.missingFx })}{" "}
          {onEnterRate ? (
            <Button size="small" variant="outline" onClick={onEnterRate}>
              {t("finance.ownRate.enter")}
            </Button>
          ) : null}
        </p>
      ) : null}
      {totals.tooLarge > 0 ? (
        <p className={styles.hint} data-testid="finance-too-large">
          {t("finance.tooLargeCount", { n: totals.tooLarge })}
        </p>
      ) : null}
    </div>
  );
}
