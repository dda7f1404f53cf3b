import { t } from "@shell/i18n/translate";
import styles from "./TodayPage.module.css";

/** The star that makes a task one of the day's main things. */
export function FocusStar({
  title,
  on,
  onToggle,
}: {
  title: string;
  on: boolean;
  onToggle: () => void;
}) {
  return (
    <button
      type="button"
      className={styles.star}
      aria-pressed={on}
      aria-label={t("today.star", { title })}
      onClick={onToggle}
    >
      {on ? "★" : "☆"}
    </button>
  );
}
