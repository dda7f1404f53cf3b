import { clsx } from "clsx";
import { formatDate, formatWeekday } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { recentDays } from "../yearGrid";
import styles from "./HabitsPage.module.css";

/**
 * The days before today as buttons that tick them late (or take the tick back): forgetting to
 * tick yesterday is the common case, and the year grid is for the mouse.
 */
export function RecentDays({
  ticked,
  today,
  title,
  onCheckDay,
}: {
  ticked: ReadonlySet<string>;
  today: string;
  title: string;
  onCheckDay: (date: string, done: boolean) => void;
}) {
  return (
    <div className={styles.recent} role="group" aria-label={t("habits.recentDays")}>
      {recentDays(today).map((date) => {
        const done = ticked.has(date);
        return (
          <button
            key={date}
            type="button"
            className={clsx(styles.recentDay, done && styles.recentDone)}
            aria-pressed={done}
            aria-label={`${title}: ${formatDate(date, "long")}`}
            title={formatDate(date, "long")}
            onClick={() => onCheckDay(date, !done)}
          >
            {formatWeekday(date, "short")}
          </button>
        );
      })}
    </div>
  );
}
