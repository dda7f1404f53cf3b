import { Check } from "lucide-react";
import { clsx } from "clsx";
import {
  type KeyboardEvent,
  memo,
  type PointerEvent,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
} from "react";
import { addDays } from "@data/days";
import { instantOfWallTime } from "@data/zonedTime";
import { formatWeekday } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import type { EventForm } from "../eventForm";
import {
  allDayOn,
  type DayBlock,
  dayBlocks,
  dropOf,
  type GridDrop,
  HOUR_PX,
  pxPerMinute,
  slotOfClick,
  timeOfMinute,
} from "../layout";
import type { EventPatch, Occurrence } from "../model";
import styles from "./Calendar.module.css";
import { occurrenceId, timeRange } from "./occurrenceText";

export interface TimeGridProps {
  days: readonly string[];
  today: string;
  focusedDay: string;
  occurrences: readonly Occurrence[];
  timeZone: string;
  isDone: (o: Occurrence) => boolean;
  showNoGoal: boolean;
  onOpen: (o: Occurrence) => void;
  onNew: (initial: Partial<EventForm>) => void;
  onMove: (o: Occurrence, patch: EventPatch) => void;
  onFocusDay: (day: string) => void;
}

const hours = Array.from({ length: 23 }, (_, i) => i + 1);
/** A press that travels less than this opens the dialog instead of dragging. */
const CLICK_SLOP_PX = 5;
/** A press this close to a block's bottom edge resizes it; the stylesheet draws the same edge. */
const RESIZE_EDGE_PX = 6;

/** Arrow keys on a day move the current date; focus follows to the new day. */
export function dayKeyStep(event: KeyboardEvent, rowLength: number): number {
  switch (event.key) {
    case "ArrowLeft":
      return -1;
    case "ArrowRight":
      return 1;
    case "ArrowUp":
      return -rowLength;
    case "ArrowDown":
      return rowLength;
    default:
      return 0;
  }
}

export function TimeGrid(props: TimeGridProps) {
  const { days, today, focusedDay, occurrences, timeZone, onFocusDay } = props;
  const scroller = useRef<HTMLDivElement>(null);
  const headers = useRef<HTMLDivElement>(null);
  const keyMoved = useRef(false);

  useLayoutEffect(() => {
    if (scroller.current) scroller.current.scrollTop = 7 * HOUR_PX;
  }, []);
  useEffect(() => {
    if (!keyMoved.current) return;
    keyMoved.current = false;
    headers.current?.querySelector<HTMLElement>(`[data-day="${focusedDay}"]`)?.focus();
  }, [focusedDay, days]);

  const onDayKey = (event: KeyboardEvent, day: string) => {
    const step = dayKeyStep(event, 7);
    if (step === 0) return;
    event.preventDefault();
    keyMoved.current = true;
    onFocusDay(addDays(day, step));
  };

  return (
    <div className={styles.grid} style={{ ["--days" as string]: days.length }}>
      <p className={styles.hint}>{t("calendar.dblClickHint")}</p>
      <div className={styles.gridHead} ref={headers}>
        <div className={styles.gutter} />
        {days.map((day) => (
          <div key={day} className={styles.dayHead}>
            <button
              type="button"
              data-day={day}
              tabIndex={
                day === focusedDay || (!days.includes(focusedDay) && day === days[0]) ? 0 : -1
              }
              className={clsx(styles.dayName, day === today && styles.today)}
              aria-current={day === today ? "date" : undefined}
              onKeyDown={(e) => onDayKey(e, day)}
              onFocus={() => (day !== focusedDay ? onFocusDay(day) : undefined)}
            >
              {formatWeekday(day)} {Number(day.slice(8, 10))}
            </button>
            <ul
              className={styles.allDayStrip}
              aria-label={t("calendar.allDayStrip", { day })}
              onDoubleClick={(e) => {
                if (e.target === e.currentTarget) props.onNew({ date: day, allDay: true });
              }}
            >
              {allDayOn(occurrences, day).map((o) => (
                <li key={occurrenceId(o)}>
                  <button
                    type="button"
                    className={clsx(styles.allDayItem, props.isDone(o) && styles.done)}
                    style={{
                      ["--event-color" as string]: o.event.goal_id ? "var(--primary)" : undefined,
                    }}
                    onClick={() => props.onOpen(o)}
                  >
                    {o.event.title}
                  </button>
                </li>
              ))}
            </ul>
          </div>
        ))}
      </div>
      {/* Focusable so that the hours scroll from the keyboard even on a day without events. */}
      <div
        className={styles.gridScroll}
        ref={scroller}
        tabIndex={0}
        role="region"
        aria-label={t("calendar.title")}
      >
        <div className={styles.gridBody} style={{ height: 24 * HOUR_PX }}>
          <div className={styles.gutter} aria-hidden="true">
            {hours.map((h) => (
              <span key={h} className={styles.hourLabel} style={{ top: h * HOUR_PX }}>
                {timeOfMinute(h * 60)}
              </span>
            ))}
          </div>
          {days.map((day, index) => (
            <DayColumn
              key={day}
              day={day}
              dayIndex={index}
              dayCount={days.length}
              days={days}
              blocks={dayBlocks(occurrences, day, timeZone)}
              timeZone={timeZone}
              isDone={props.isDone}
              showNoGoal={props.showNoGoal}
              onOpen={props.onOpen}
              onNew={props.onNew}
              onMove={props.onMove}
            />
          ))}
        </div>
      </div>
    </div>
  );
}

interface DayColumnProps {
  day: string;
  dayIndex: number;
  dayCount: number;
  days: readonly string[];
  blocks: DayBlock[];
  timeZone: string;
  isDone: (o: Occurrence) => boolean;
  showNoGoal: boolean;
  onOpen: (o: Occurrence) => void;
  onNew: (initial: Partial<EventForm>) => void;
  onMove: (o: Occurrence, patch: EventPatch) => void;
}

function DayColumn(props: DayColumnProps) {
  const { day, blocks } = props;
  return (
    <div
      className={styles.column}
      role="group"
      aria-label={t("calendar.grid", { day })}
      data-column-day={day}
      onDoubleClick={(e) => {
        if (e.target !== e.currentTarget) return;
        const top = e.currentTarget.getBoundingClientRect().top;
        const slot = slotOfClick((e.clientY - top) / pxPerMinute);
        props.onNew({ date: day, start: slot.start, end: slot.end });
      }}
    >
      {hours.map((h) => (
        <div key={h} className={styles.hourLine} style={{ top: h * HOUR_PX }} aria-hidden="true" />
      ))}
      {blocks.map((block) => (
        <EventBlock key={occurrenceId(block.occurrence)} block={block} {...props} />
      ))}
    </div>
  );
}

interface Press {
  pointerId: number;
  x: number;
  y: number;
  kind: "move" | "resize";
  columnWidth: number;
  moved: boolean;
}

const EventBlock = memo(function EventBlock({
  block,
  dayIndex,
  dayCount,
  days,
  timeZone,
  isDone,
  showNoGoal,
  onOpen,
  onMove,
}: DayColumnProps & { block: DayBlock }) {
  const { occurrence } = block;
  const press = useRef<Press | null>(null);
  const [preview, setPreview] = useState<GridDrop | null>(null);
  const length = Math.round((Date.parse(occurrence.end) - Date.parse(occurrence.start)) / 60000);
  const drag = (kind: "move" | "resize") => ({
    kind,
    startMinute: block.startMinute,
    length,
    dayIndex,
    dayCount,
  });

  const onPointerDown = (event: PointerEvent<HTMLElement>) => {
    if (event.button !== 0 || !event.isPrimary) return;
    event.stopPropagation();
    // The bottom edge resizes (its cursor is the block's ::after); the rest moves.
    const box = event.currentTarget.getBoundingClientRect();
    const kind = event.clientY >= box.bottom - RESIZE_EDGE_PX ? "resize" : "move";
    const column = event.currentTarget.closest<HTMLElement>("[data-column-day]");
    event.currentTarget.setPointerCapture?.(event.pointerId);
    press.current = {
      pointerId: event.pointerId,
      x: event.clientX,
      y: event.clientY,
      kind,
      columnWidth: column?.getBoundingClientRect().width || 1,
      moved: false,
    };
  };
  const onPointerMove = (event: PointerEvent<HTMLElement>) => {
    const p = press.current;
    if (!p || p.pointerId !== event.pointerId) return;
    const dx = event.clientX - p.x;
    const dy = event.clientY - p.y;
    if (!p.moved && Math.hypot(dx, dy) < CLICK_SLOP_PX) return;
    p.moved = true;
    const next = dropOf(drag(p.kind), Math.round(dx / p.columnWidth), dy);
    setPreview((prev) =>
      prev &&
      prev.dayIndex === next.dayIndex &&
      prev.startMinute === next.startMinute &&
      prev.length === next.length
        ? prev
        : next,
    );
  };
  const onPointerUp = (event: PointerEvent<HTMLElement>) => {
    const p = press.current;
    if (!p || p.pointerId !== event.pointerId) return;
    press.current = null;
    const landed = preview;
    setPreview(null);
    if (!p.moved) {
      onOpen(occurrence);
      return;
    }
    if (
      !landed ||
      (landed.dayIndex === dayIndex &&
        landed.startMinute === block.startMinute &&
        landed.length === length)
    ) {
      return;
    }
    const day = days[landed.dayIndex] ?? days[dayIndex] ?? "";
    const start =
      p.kind === "resize"
        ? occurrence.start
        : instantOfWallTime(day, timeOfMinute(landed.startMinute), timeZone);
    const end = new Date(Date.parse(start) + landed.length * 60000).toISOString();
    onMove(occurrence, { start_utc: start, end_utc: end });
  };
  const onPointerCancel = () => {
    press.current = null;
    setPreview(null);
  };

  const done = isDone(occurrence);
  const shown = preview ?? { dayIndex, startMinute: block.startMinute, length };
  const top = preview ? preview.startMinute * pxPerMinute : block.top;
  const height = preview ? Math.max(18, preview.length * pxPerMinute) : block.height;
  const width = 100 / block.lanes;
  return (
    <div
      role="button"
      tabIndex={0}
      data-event-id={occurrence.event.id}
      className={clsx(
        styles.block,
        occurrence.event.goal_id && styles.goalBlock,
        done && styles.done,
        preview && styles.dragging,
      )}
      style={{
        top,
        height,
        left: `${block.lane * width}%`,
        width: `${width}%`,
        transform: preview
          ? `translateX(${(shown.dayIndex - dayIndex) * 100 * block.lanes}%)`
          : undefined,
      }}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerCancel}
      onKeyDown={(e) => {
        if (e.key === "Enter" || e.key === " ") {
          e.preventDefault();
          onOpen(occurrence);
        }
      }}
    >
      {done ? <Check aria-hidden="true" className={styles.tick} /> : null}
      <span className={styles.blockTitle}>{occurrence.event.title}</span>
      <span className={styles.blockTime}>
        {preview
          ? `${timeOfMinute(shown.startMinute)}–${timeOfMinute((shown.startMinute + shown.length) % 1440)}`
          : timeRange(occurrence, timeZone)}
        {showNoGoal && !occurrence.event.goal_id ? ` · ${t("calendar.noGoal")}` : ""}
      </span>
    </div>
  );
});
