import { shiftMonth } from "@data/days";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { formatMonth } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { Button } from "./Button";

import styles from "./MonthSwitcher.module.css";

const capitalised = (text: string) => text.charAt(0).toLocaleUpperCase() + text.slice(1);

export function monthTitle(month: string): string {
  return capitalised(formatMonth(month));
}

/**
 * Previous and next month around the month's name and year, capitalised. Its texts are the
 * finance page's, where the switcher began; the business pages use the same words.
 */
export function MonthSwitcher({
  month,
  onChange,
}: {
  month: string;
  onChange: (month: string) => void;
}) {
  return (
    <div className={styles.switcher}>
      <Button
        variant="ghost"
        size="icon"
        aria-label={t("finance.prevMonth")}
        onClick={() => onChange(shiftMonth(month, -1))}
      >
        <ChevronLeft aria-hidden="true" />
      </Button>
      <strong aria-live="polite">{monthTitle(month)}</strong>
      <Button
        variant="ghost"
        size="icon"
        aria-label={t("finance.nextMonth")}
        onClick={() => onChange(shiftMonth(month, 1))}
      >
        <ChevronRight aria-hidden="true" />
      </Button>
    </div>
  );
}
