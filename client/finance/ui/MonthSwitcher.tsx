import { ChevronLeft, ChevronRight } from "lucide-react";
import { formatMonth } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { shiftMonth } from "../reports";
import styles from "./Finance.module.css";

const capitalised = (text: string) => text.charAt(0).toLocaleUpperCase() + text.slice(1);

export function monthTitle(month: string): string {
  return capitalised(formatMonth(month));
}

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
