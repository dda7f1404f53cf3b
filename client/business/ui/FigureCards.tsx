import { clsx } from "clsx";
import { formatMoney } from "@finance/money";
import { t } from "@shell/i18n/translate";
import { formatChange, formatMargin } from "../display";
import { FIGURES, type Figure, type MonthSummary } from "../figures";
import styles from "./Business.module.css";

export interface FigureChanges {
  vsPrev: Record<Figure, number | null>;
  vsYear: Record<Figure, number | null> | null;
}

const LABELS = {
  revenue: "business.revenue",
  cost: "business.cost",
  profit: "business.profit",
} as const;

/** Revenue, costs, profit and margin of one month; with changes on the Month tab only. */
export function FigureCards({
  summary,
  currency,
  changes,
}: {
  summary: MonthSummary;
  currency: string;
  changes?: FigureChanges;
}) {
  return (
    <div className={styles.cards}>
      {FIGURES.map((figure) => (
        <div key={figure} className={styles.figure} data-testid={`business-${figure}`}>
          <span>{t(LABELS[figure])}</span>
          <strong className={clsx(figure === "profit" && summary.profit < 0 && styles.negative)}>
            {formatMoney(summary[figure], currency)}
          </strong>
          {changes ? (
            <small>{t("business.vsPrev", { v: formatChange(changes.vsPrev[figure]) })}</small>
          ) : null}
          {changes?.vsYear ? (
            <small>{t("business.vsYear", { v: formatChange(changes.vsYear[figure]) })}</small>
          ) : null}
        </div>
      ))}
      <div className={styles.figure} data-testid="business-margin">
        <span>{t("business.margin")}</span>
        <strong className={clsx(summary.margin !== null && summary.margin < 0 && styles.negative)}>
          {formatMargin(summary.margin)}
        </strong>
      </div>
    </div>
  );
}
