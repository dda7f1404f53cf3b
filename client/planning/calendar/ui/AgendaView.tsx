import { clsx } from "clsx";
import type { KeyboardEvent } from "react";
import { formatDayParts } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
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
  formatDayParts(day, { weekday: "long", day: "numeric", month: "long" });

/**
 * Where an arrow key moves the focus among the agenda's rows, given each row's day in order:
 * up and down to the previous and next row, left and right to the first row of the previous and
 * next day. Null when the key is not one of them or there is nowhere to go.
 */
export function agendaKeyTarget(key: string, rowDays: readonly string[], from: number) {
  const day = rowDays[from];
  if (day === undefined) return null;
  let target = -1;
  if (key === "ArrowDown") target = from + 1;
  else if (key === "ArrowUp") target = from - 1;
  else if (key === "ArrowRight") target = rowDays.findIndex((d) => d > day);
  else if (key === "ArrowLeft") {
    const previous = rowDays.slice(0, from).findLast((d) => d < day);
    target = previous === undefined ? -1 : rowDays.indexOf(previous);
  } else return null;
  return target >= 0 && target < rowDays.length ? target : null;
}

function moveFocus(event: KeyboardEvent<HTMLElement>) {
  const rows = [...event.currentTarget.querySelectorAll<HTMLElement>("[data-agenda-day]")];
  const from = rows.findIndex((row) => row === document.activeElement);
  if (from < 0) return;
  const target = agendaKeyTarget(
    event.key,
    rows.map((row) => row.dataset.agendaDay ?? ""),
    from,
  );
  if (target === null) return;
  event.preventDefault();
  rows[target]?.focus();
}

/**
 * The visible days that have occurrences, each with its rows; all-day ones first. The arrow keys
 * move between the rows' titles and between days; Enter opens the event.
 */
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
    <div className={styles.agenda} onKeyDown={moveFocus}>
      {groups.map(({ day, items }) => (
        <section key={day} aria-labelledby={`agenda-${day}`}>
          <h3 id={`agenda-${day}`} className={clsx(styles.agendaDay)}>
            {heading(day)}
          </h3>
          <ul className={styles.agendaList}>
            {items.map((o) => (
              <AgendaRow
                key={`${o.event.id}|${o.key}`}
                day={day}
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
