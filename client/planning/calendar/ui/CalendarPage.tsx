import { ChevronLeft, ChevronRight, Plus } from "lucide-react";
import { useCallback, useMemo, useRef, useState } from "react";
import { addDays, daysBetween } from "@data/days";
import { localDayOf } from "@data/localDay";
import { readShowNoGoal } from "@data/settings/calendarSettings";
import { useSetSetting, useSetting } from "@data/settings/useSettings";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { instantOfWallTime, wallTimeOf } from "@data/zonedTime";
import { t } from "@shell/i18n/translate";
import { useCreateShortcut } from "@shell/navigation/createEvent";
import { Button } from "@shell/ui/Button";
import { PageHeader } from "@shell/ui/PageHeader";
import { ReadFailure } from "@shell/ui/ReadFailure";
import { SegmentedControl } from "@shell/ui/SegmentedControl";
import { useToast } from "@shell/ui/toastContext";
import { isDone, type SeriesMode } from "../calendarRepository";
import type { EventForm } from "../eventForm";
import type { EventPatch, Occurrence } from "../model";
import {
  type CalendarView,
  calendarViews,
  loadedWindow,
  rangeTitle,
  readCalendarView,
  stepDate,
  visibleDays,
} from "../pageModel";
import { requestedCalendarDay, useRequestedCalendarDay } from "../requestedDay";
import {
  useDoneSet,
  useOccurrences,
  usePrefetchNeighbours,
  useReadAhead,
  useTimeZone,
} from "../useCalendarQueries";
import { useSetDone, useUpdateOccurrence } from "../useCalendarMutations";
import { AgendaView } from "./AgendaView";
import styles from "./Calendar.module.css";
import { EventDialog } from "./EventDialog";
import { IcsActions } from "./IcsActions";
import { MonthView } from "./MonthView";
import { SeriesDialog } from "./SeriesDialog";
import { TimeGrid } from "./TimeGrid";

/** The longest a change of view waits for its window before drawing without it. */
const viewSwitchWaitMs = 150;
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

type Editing =
  | { kind: "occurrence"; occurrence: Occurrence; done: boolean }
  | { kind: "new"; initial: Partial<EventForm> };

interface PendingMove {
  occurrence: Occurrence;
  patch: EventPatch;
}

export function CalendarPage() {
  const timeZone = useTimeZone();
  const today = localDayOf(new Date(), timeZone);
  // Until the person moves to another date, the page stays on today, which is only known once
  // the zone setting has been read.
  const [chosenDate, setDate] = useState<string | null>(requestedCalendarDay);
  useRequestedCalendarDay(setDate);
  const date = chosenDate ?? today;
  const storedView = useSetting("calendar.view");
  const view = readCalendarView(storedView.value);
  const saveSetting = useSetSetting();
  const showNoGoal = readShowNoGoal(useSetting("calendar.show_no_goal").value);
  const toast = useToast();

  const days = useMemo(() => visibleDays(view, date), [view, date]);
  const window = useMemo(() => loadedWindow(days, timeZone), [days, timeZone]);
  const occurrences = useOccurrences(window.start, window.end);
  const doneSet = useDoneSet(window.start, window.end);
  const shown = occurrences.isSuccess && !occurrences.isPlaceholderData;
  usePrefetchNeighbours(view, date, timeZone, shown);
  const done = useCallback(
    (o: Occurrence) => (doneSet.data ? isDone(doneSet.data, o) : false),
    [doneSet.data],
  );

  const [editing, setEditing] = useState<Editing | null>(null);
  const [pending, setPending] = useState<PendingMove | null>(null);
  const update = useUpdateOccurrence();
  const setDoneMark = useSetDone();

  const readAhead = useReadAhead(timeZone);
  const viewRequest = useRef(0);
  /** Shows `next` on the date `on` (the current one unless given). */
  const setView = (next: CalendarView, on = date) => {
    const request = ++viewRequest.current;
    // The old view stays until the new one's window is in (a moment, and never long), so the
    // page draws the new view once instead of its empty grid first; the last choice wins.
    void Promise.race([readAhead(next, on), pause(viewSwitchWaitMs)]).then(() => {
      if (request !== viewRequest.current) return;
      setDate(on);
      saveSetting.mutate({ key: "calendar.view", value: next });
    });
  };
  const openOccurrence = useCallback(
    (occurrence: Occurrence) =>
      setEditing({ kind: "occurrence", occurrence, done: done(occurrence) }),
    [done],
  );
  const newEvent = useCallback(
    (initial: Partial<EventForm>) => setEditing({ kind: "new", initial }),
    [],
  );
  useCreateShortcut(() => newEvent({ date, start: "09:00", end: "10:00" }));

  const applyMove = (move: PendingMove, mode: SeriesMode) => {
    update
      .mutateAsync({ occurrence: move.occurrence, patch: move.patch, mode })
      .then(() => toast.success(t("calendar.saved")), ignoreShownFailure);
  };
  /** A drag's result: recurring occurrences ask for the series mode first. */
  const move = (occurrence: Occurrence, patch: EventPatch) => {
    if (occurrence.recurring) setPending({ occurrence, patch });
    else applyMove({ occurrence, patch }, "all");
  };
  const moveToDay = (occurrence: Occurrence, day: string) => {
    if (occurrence.allDay) {
      const shift = daysBetween(occurrence.startDate ?? day, day);
      if (shift === 0) return;
      move(occurrence, {
        start_date: day,
        end_date: addDays(occurrence.endDate ?? addDays(day, 1), shift),
      });
      return;
    }
    const start = wallTimeOf(occurrence.start, timeZone);
    if (start.day === day) return;
    const newStart = instantOfWallTime(day, start.time, timeZone);
    const length = Date.parse(occurrence.end) - Date.parse(occurrence.start);
    move(occurrence, {
      start_utc: newStart,
      end_utc: new Date(Date.parse(newStart) + length).toISOString(),
    });
  };

  const list = occurrences.data ?? [];
  let body;
  // Without its done marks the window would show every occurrence as not done.
  const failedRead = occurrences.isError ? occurrences : doneSet.isError ? doneSet : null;
  if (failedRead) {
    body = (
      <ReadFailure
        error={failedRead.error}
        onRetry={() => Promise.all([occurrences.refetch(), doneSet.refetch()])}
      />
    );
  } else if (view === "month") {
    body = (
      <MonthView
        days={days}
        month={date.slice(0, 7)}
        today={today}
        occurrences={list}
        timeZone={timeZone}
        isDone={done}
        onOpen={openOccurrence}
        onOpenDay={(day) => setView("day", day)}
        onNew={(day) => newEvent({ date: day, start: "09:00", end: "10:00" })}
        onMoveToDay={moveToDay}
        onFocusDay={setDate}
        focusedDay={date}
      />
    );
  } else if (view === "agenda") {
    body = (
      <AgendaView
        days={days}
        occurrences={list}
        timeZone={timeZone}
        isDone={done}
        showNoGoal={showNoGoal}
        onOpen={openOccurrence}
        onToggleDone={(occurrence, next) => setDoneMark.mutate({ occurrence, done: next })}
      />
    );
  } else {
    body = (
      <TimeGrid
        days={days}
        ready={shown}
        today={today}
        focusedDay={date}
        occurrences={list}
        timeZone={timeZone}
        isDone={done}
        showNoGoal={showNoGoal}
        onOpen={openOccurrence}
        onNew={newEvent}
        onMove={move}
        onFocusDay={setDate}
      />
    );
  }

  return (
    <div
      className={styles.page}
      // Which window is on screen once its own occurrences (not the previous window's) are drawn.
      data-calendar-window={shown ? `${view}:${window.start}` : undefined}
    >
      <PageHeader
        title={t("calendar.title")}
        actions={
          <>
            <IcsActions />
            <Button onClick={() => newEvent({ date, start: "09:00", end: "10:00" })}>
              <Plus aria-hidden="true" /> {t("calendar.newEvent")}
            </Button>
          </>
        }
      />
      <div className={styles.toolbar}>
        <Button variant="outline" onClick={() => setDate(today)}>
          {t("calendar.today")}
        </Button>
        <Button
          variant="ghost"
          size="icon"
          aria-label={t("calendar.prev")}
          onClick={() => setDate(stepDate(view, date, -1))}
        >
          <ChevronLeft aria-hidden="true" />
        </Button>
        <Button
          variant="ghost"
          size="icon"
          aria-label={t("calendar.next")}
          onClick={() => setDate(stepDate(view, date, 1))}
        >
          <ChevronRight aria-hidden="true" />
        </Button>
        <h2 className={styles.range} aria-live="polite">
          {rangeTitle(view, date)}
        </h2>
        <SegmentedControl
          label={t("calendar.title")}
          value={view}
          segments={calendarViews.map((v) => ({ value: v, label: t(`calendar.views.${v}`) }))}
          onChange={(next) => setView(next)}
          className={styles.viewSwitch}
        />
      </div>
      {body}
      {editing ? (
        <EventDialog
          key={editing.kind === "occurrence" ? editing.occurrence.key : "new"}
          occurrence={editing.kind === "occurrence" ? editing.occurrence : null}
          done={editing.kind === "occurrence" ? editing.done : false}
          initial={editing.kind === "new" ? editing.initial : undefined}
          onClose={() => setEditing(null)}
        />
      ) : null}
      {pending ? (
        <SeriesDialog
          purpose="change"
          onClose={() => setPending(null)}
          onChoose={(mode) => {
            setPending(null);
            applyMove(pending, mode);
          }}
        />
      ) : null}
    </div>
  );
}
