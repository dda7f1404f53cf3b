import { clsx } from "clsx";
import { localeTag, t } from "@shell/i18n/translate";
import { allDayOn, localWall } from "../layout";
import type { Occurrence } from "../model";
import styles from "./Calendar.module.css";
import { AgendaRow } from "./AgendaRow";

export interface AgendaViewProps {
  days: readonly string[];
  occurrences: readonly Occurrence[];
  timeZone: string;
  isDone: (o: Occurrence) => boolean;
  showNoGoal: boolean;
  onOpen: (o: Occurrence) => void;
  onToggleDone: (o: Occurrence, done: boolean) => void;
}

const heading = (day: string) =>
  new Intl.DateTimeFormat(localeTag(), {
    weekday: "long",
    day: "numeric",
    month: "long",
    timeZone: "UTC",
  }).format(new Date(`${day}T12:00:00.000Z`));

/** The visible days that have occurrences, each with its rows; all-day ones first. */
export function AgendaView({
  days,
  occurrences,
  timeZone,
  isDone,
  showNoGoal,
  onOpen,
  onToggleDone,
}: AgendaViewProps) {
  const groups = days
    .map((day) => ({
      day,
      items: [
        ...allDayOn(occurrences, day),
        ...occurrences.filter((o) => !o.allDay && localWall(o.start, timeZone).day === day),
      ],
    }))
    .filter((g) => g.items.length > 0);
  if (groups.length === 0) return <p className={styles.status}>{t("calendar.noEvents")}</p>;
  return (
    <div className={styles.agenda}>
      {groups.map(({ day, items }) => (
        <section key={day} aria-labelledby={`agenda-${day}`}>
          <h3 id={`agenda-${day}`} className={clsx(styles.agendaDay)}>
            {heading(day)}
          </h3>
          <ul className={styles.agendaList}>
            {items.map((o) => (
              <AgendaRow
                key={`${o.event.id}|${o.key}`}
                occurrence={o}
                timeZone={timeZone}
                done={isDone(o)}
                showNoGoal={showNoGoal}
                onOpen={onOpen}
                onToggleDone={onToggleDone}
              />
            ))}
          </ul>
        </section>
      ))}
    </div>
  );
}
