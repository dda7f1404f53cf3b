import { Check } from "lucide-react";
import { clsx } from "clsx";
import {
  type KeyboardEvent,
  memo,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import { addDays } from "@data/days";
import { formatWeekday } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import type { EventForm } from "../eventForm";
import {
  allDayOn,
  blocksInView,
  type DayBlock,
  dayBlocks,
  type GridDrop,
  HOUR_PX,
  pxPerMinute,
  slotOfClick,
  timeOfMinute,
} from "../layout";
import type { EventPatch, Occurrence } from "../model";
import styles from "./Calendar.module.css";
import { occurrenceId, timeRange } from "./occurrenceText";
import { type DraggedBlock, type PlacedBlock, useBlockDrag } from "./useBlockDrag";

export interface TimeGridProps {
  days: readonly string[];
  /** The occurrences are the window's own, not still the last window's while its read runs. */
  ready: boolean;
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
/** The grid opens on 07:00. */
const ARRIVAL_SCROLL_PX = 7 * HOUR_PX;

interface ViewRows {
  scrollTop: number;
  height: number;
}

/** The most the grid can show: the stylesheet caps it at 60% of the window. */
const arrivalViewHeight = () => window.innerHeight * 0.6;

/** The pixels of the hours on screen: the scrolled part of the grid above the window's bottom. */
function rowsOnScreen(scroller: HTMLElement): ViewRows {
  const top = scroller.getBoundingClientRect().top;
  const height = Math.min(scroller.clientHeight, Math.max(0, window.innerHeight - top));
  return { scrollTop: scroller.scrollTop, height };
}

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
  const { days, ready, today, focusedDay, occurrences, timeZone, onFocusDay } = props;
  const scroller = useRef<HTMLDivElement>(null);
  const headers = useRef<HTMLDivElement>(null);
  const keyMoved = useRef(false);
  const firstRows = useRef<{ windowKey: string; rows: ViewRows } | null>(null);
  const windowKey = `${days[0] ?? ""}/${days.length}`;
  // A new window is drawn in two frames: the blocks in the scrolled view first, the rest of the
  // day's hours right after, which spares about a third of the work before the week shows.
  const [wholeDayWindow, setWholeDayWindow] = useState<string | null>(null);
  const wholeDay = wholeDayWindow === windowKey;
  const blocksByDay = useMemo(
    () => days.map((day) => dayBlocks(occurrences, day, timeZone)),
    [days, occurrences, timeZone],
  );
  const placed = useMemo(() => {
    const byKey = new Map<string, PlacedBlock>();
    blocksByDay.forEach((blocks, dayIndex) => {
      for (const block of blocks) byKey.set(occurrenceId(block.occurrence), { block, dayIndex });
    });
    return byKey;
  }, [blocksByDay]);
  const { dragged, handlers } = useBlockDrag({
    placed,
    days,
    timeZone,
    onOpen: props.onOpen,
    onMove: props.onMove,
  });

  useLayoutEffect(() => {
    if (scroller.current) scroller.current.scrollTop = ARRIVAL_SCROLL_PX;
  }, []);
  useEffect(() => {
    if (wholeDay || !ready) return;
    let timer = 0;
    // The timeout set in a frame callback runs after that frame is on screen.
    const frame = requestAnimationFrame(() => {
      timer = window.setTimeout(() => setWholeDayWindow(windowKey), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      window.clearTimeout(timer);
    };
  }, [wholeDay, ready, windowKey]);
  useEffect(() => {
    if (!keyMoved.current) return;
    keyMoved.current = false;
    headers.current?.querySelector<HTMLElement>(`[data-day="${focusedDay}"]`)?.focus();
  }, [focusedDay, days]);

  // The first frame of a window's own occurrences holds only the blocks on screen, chosen once per
  // window so that none leaves and comes back. A grid already drawn (paging on, or empty while the
  // window is read) is measured where it stands, since while a render runs the page's layout is
  // still the last frame's; a grid that arrives with its window is not laid out yet, and the view
  // is taken as the most the grid can show.
  if (!wholeDay && ready && firstRows.current?.windowKey !== windowKey) {
    const rows = scroller.current
      ? rowsOnScreen(scroller.current)
      : { scrollTop: ARRIVAL_SCROLL_PX, height: arrivalViewHeight() };
    firstRows.current = { windowKey, rows };
  }
  const rows = wholeDay ? null : (firstRows.current?.rows ?? null);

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
        <div className={styles.gridBody} style={{ height: 24 * HOUR_PX }} {...handlers}>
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
              blocks={
                rows === null
                  ? (blocksByDay[index] ?? [])
                  : blocksInView(blocksByDay[index] ?? [], rows.scrollTop, rows.height)
              }
              dragged={dragged && placed.get(dragged.key)?.dayIndex === index ? dragged : null}
              timeZone={timeZone}
              isDone={props.isDone}
              showNoGoal={props.showNoGoal}
              onNew={props.onNew}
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
  blocks: readonly DayBlock[];
  /** The block being dragged when it belongs to this column. */
  dragged: DraggedBlock | null;
  timeZone: string;
  isDone: (o: Occurrence) => boolean;
  showNoGoal: boolean;
  onNew: (initial: Partial<EventForm>) => void;
}

const DayColumn = memo(function DayColumn(props: DayColumnProps) {
  const { day, dayIndex, blocks, dragged } = props;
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
      {blocks.map((block) => {
        const key = occurrenceId(block.occurrence);
        return (
          <EventBlock
            key={key}
            blockKey={key}
            block={block}
            dayIndex={dayIndex}
            drop={dragged?.key === key ? dragged.drop : null}
            done={props.isDone(block.occurrence)}
            showNoGoal={props.showNoGoal}
            timeZone={props.timeZone}
          />
        );
      })}
    </div>
  );
});

interface EventBlockProps {
  blockKey: string;
  block: DayBlock;
  dayIndex: number;
  /** Where the block would land while it is dragged. */
  drop: GridDrop | null;
  done: boolean;
  showNoGoal: boolean;
  timeZone: string;
}

/** One block; the grid's body handles its pointer and keys (see useBlockDrag). */
const EventBlock = memo(function EventBlock({
  blockKey,
  block,
  dayIndex,
  drop,
  done,
  showNoGoal,
  timeZone,
}: EventBlockProps) {
  const { occurrence } = block;
  const top = drop ? drop.startMinute * pxPerMinute : block.top;
  const height = drop ? Math.max(18, drop.length * pxPerMinute) : block.height;
  const width = 100 / block.lanes;
  const timeText = drop
    ? `${timeOfMinute(drop.startMinute)}–${timeOfMinute((drop.startMinute + drop.length) % 1440)}`
    : timeRange(occurrence, timeZone);
  const noGoalMark = showNoGoal && !occurrence.event.goal_id ? ` · ${t("calendar.noGoal")}` : "";
  return (
    <div
      role="button"
      tabIndex={0}
      data-event-id={occurrence.event.id}
      data-block-key={blockKey}
      className={clsx(
        styles.block,
        occurrence.event.goal_id && styles.goalBlock,
        done && styles.done,
        drop && styles.dragging,
      )}
      style={{
        top,
        height,
        left: `${block.lane * width}%`,
        width: `${width}%`,
        transform: drop
          ? `translateX(${(drop.dayIndex - dayIndex) * 100 * block.lanes}%)`
          : undefined,
      }}
    >
      {done ? <Check aria-hidden="true" className={styles.tick} /> : null}
      <span className={styles.blockTitle}>{occurrence.event.title}</span>
      {/* One text node: a week draws hundreds of these lines. */}
      <span className={styles.blockTime}>{timeText + noGoalMark}</span>
    </div>
  );
});
