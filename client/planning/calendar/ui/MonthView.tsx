import { clsx } from "clsx";
import { type KeyboardEvent, useEffect, useMemo, useRef } from "react";
import { addDays } from "@data/days";
import { DraggableListItem } from "@shell/dnd/DraggableListItem";
import { DropZone } from "@shell/dnd/DropZone";
import { formatWeekday } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { localWall, monthCells, timeOfMinute } from "../layout";
import type { Occurrence } from "../model";
import styles from "./Calendar.module.css";
import { occurrenceId } from "./occurrenceText";
import { dayKeyStep } from "./TimeGrid";

export interface MonthViewProps {
  days: readonly string[];
  month: string;
  today: string;
  focusedDay: string;
  occurrences: readonly Occurrence[];
  timeZone: string;
  isDone: (o: Occurrence) => boolean;
  onOpen: (o: Occurrence) => void;
  onOpenDay: (day: string) => void;
  onNew: (day: string) => void;
  onMoveToDay: (o: Occurrence, day: string) => void;
  onFocusDay: (day: string) => void;
}

export function MonthView(props: MonthViewProps) {
  const { days, month, today, focusedDay, occurrences, timeZone } = props;
  const grid = useRef<HTMLDivElement>(null);
  const cells = useMemo(
    () => monthCells(occurrences, days, timeZone),
    [occurrences, days, timeZone],
  );
  const keyMoved = useRef(false);
  useEffect(() => {
    if (!keyMoved.current) return;
    keyMoved.current = false;
    grid.current?.querySelector<HTMLElement>(`[data-day="${focusedDay}"]`)?.focus();
  }, [focusedDay, days]);

  const onKey = (event: KeyboardEvent, day: string) => {
    if (event.key === "Enter" && event.target === event.currentTarget) {
      event.preventDefault();
      props.onOpenDay(day);
      return;
    }
    const step = dayKeyStep(event, 7);
    if (step === 0 || event.target !== event.currentTarget) return;
    event.preventDefault();
    keyMoved.current = true;
    props.onFocusDay(addDays(day, step));
  };

  return (
    <div className={styles.month} ref={grid}>
      {days.slice(0, 7).map((day) => (
        <div key={day} className={styles.monthWeekday} aria-hidden="true">
          {formatWeekday(day)}
        </div>
      ))}
      {days.map((day) => {
        const { shown, more } = cells.get(day) ?? { shown: [], more: 0 };
        const byId = new Map(shown.map((o) => [occurrenceId(o), o]));
        return (
          <DropZone
            key={day}
            name={`calendar-day-${day}`}
            kinds={["event"]}
            onDrop={(item) => {
              const dropped = occurrences.find((o) => occurrenceId(o) === item.id);
              if (dropped) props.onMoveToDay(dropped, day);
            }}
            className={clsx(styles.monthCell, day.slice(0, 7) !== month && styles.outside)}
            onDoubleClick={(e) => {
              if (e.target === e.currentTarget) props.onNew(day);
            }}
            onKeyDown={(e) => onKey(e, day)}
            tabIndex={day === focusedDay ? 0 : -1}
            data-day={day}
            aria-label={day}
          >
            <button
              type="button"
              tabIndex={-1}
              className={clsx(styles.monthDay, day === today && styles.today)}
              aria-current={day === today ? "date" : undefined}
              onClick={() => props.onOpenDay(day)}
            >
              {Number(day.slice(8, 10))}
            </button>
            <ul className={styles.monthItems}>
              {[...byId].map(([id, o]) => (
                <DraggableListItem
                  key={id}
                  kind="event"
                  itemId={id}
                  className={clsx(
                    styles.monthItem,
                    o.event.goal_id && styles.goalItem,
                    props.isDone(o) && styles.done,
                  )}
                >
                  <button type="button" onClick={() => props.onOpen(o)}>
                    {o.allDay ? "" : `${timeOfMinute(localWall(o.start, timeZone).minutes)} `}
                    {o.event.title}
                  </button>
                </DraggableListItem>
              ))}
            </ul>
            {more > 0 ? (
              <button type="button" className={styles.more} onClick={() => props.onOpenDay(day)}>
                {t("calendar.more", { n: more })}
              </button>
            ) : null}
          </DropZone>
        );
      })}
    </div>
  );
}
