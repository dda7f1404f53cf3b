import { clsx } from "clsx";
import { t } from "@shell/i18n/translate";
import type { Occurrence } from "../model";
import styles from "./Calendar.module.css";
import { timeRange } from "./occurrenceText";

export interface AgendaRowProps {
  /** The agenda day the row is listed under, for moving between days from the keyboard. */
  day?: string;
  occurrence: Occurrence;
  timeZone: string;
  done: boolean;
  showNoGoal: boolean;
  onOpen: (o: Occurrence) => void;
  onToggleDone: (o: Occurrence, done: boolean) => void;
}

/** One agenda row: done checkbox, time, title and the "no goal" mark. Today lists the same rows. */
export function AgendaRow({
  day,
  occurrence,
  timeZone,
  done,
  showNoGoal,
  onOpen,
  onToggleDone,
}: AgendaRowProps) {
  const title = occurrence.event.title;
  return (
    <li className={clsx(styles.agendaRow, done && styles.done)}>
      <input
        type="checkbox"
        checked={done}
        aria-label={`${t("calendar.fields.done")}: ${title}`}
        onChange={(e) => onToggleDone(occurrence, e.target.checked)}
      />
      <span className={styles.agendaTime}>
        {occurrence.allDay ? t("calendar.allDay") : timeRange(occurrence, timeZone)}
      </span>
      <button
        type="button"
        className={styles.agendaTitle}
        data-agenda-day={day}
        onClick={() => onOpen(occurrence)}
      >
        {title}
      </button>
      {showNoGoal && !occurrence.event.goal_id ? (
        <span className={styles.noGoal}>{t("calendar.noGoal")}</span>
      ) : null}
    </li>
  );
}
