import { CalendarDays, Target } from "lucide-react";
import { useState } from "react";
import { useSetting } from "@data/settings/useSettings";
import { useDomainMutation } from "@data/useDomainMutation";
import { t } from "@shell/i18n/translate";
import { ProgressBar } from "@shell/ui/ProgressBar";
import { EventDialog } from "@planning/calendar/ui/EventDialog";
import type { CalendarOccurrence } from "../calendarSeam";
import { localDaysWindow } from "../dayBounds";
import { clipToDay, timeOfMinutes } from "../dayMinutes";
import { dayStatistics, overloadMinutes, readOverloadHours } from "../timeAccounting";
import { useOccurrences, useTodayRepositories } from "../useTodayQueries";
import { duration } from "./labels";
import { Widget } from "./Widget";
import styles from "./TodayPage.module.css";

interface DayProps {
  today: string;
  timeZone: string;
}

/** Today's listed occurrences, and its time figures, which count hidden calendars too. */
function useDayStatistics({ today, timeZone }: DayProps) {
  const occurrences = useOccurrences(today, today, timeZone, "all");
  const { from, to } = localDaysWindow(today, today, timeZone);
  const list = occurrences.data ?? [];
  return {
    occurrences: list.filter((o) => !o.hidden),
    stats: dayStatistics(list, from, to),
    loading: !occurrences.isSuccess,
    read: occurrences,
  };
}

export function OverloadBanner(props: DayProps) {
  const { stats } = useDayStatistics(props);
  const hours = useSetting("calendar.day_overload_hours").value;
  const overload = overloadMinutes(stats.planned, hours);
  if (overload === 0) return null;
  return (
    <p className={styles.banner} role="status">
      <strong>{t("calendar.overload.title", { time: duration(overload) })}</strong>
      {t("calendar.overload.text", {
        planned: duration(stats.planned),
        limit: readOverloadHours(hours),
      })}
    </p>
  );
}

/** Done checkboxes and times of occurrences; shared by the widget and the day summary. */
export function OccurrenceList({
  occurrences,
  today,
  timeZone,
}: DayProps & { occurrences: readonly CalendarOccurrence[] }) {
  const { calendar } = useTodayRepositories();
  const [opened, setOpened] = useState<CalendarOccurrence | null>(null);
  const mark = useDomainMutation(
    "calendar",
    async ({ occurrence, done }: { occurrence: CalendarOccurrence; done: boolean }) => {
      if (occurrence.source) await calendar.setDone(occurrence.source, done);
    },
  );
  // The mark shows at once; the calendar's refreshed reads confirm it.
  const pending = mark.isPending ? mark.variables : undefined;
  const shownDone = (occurrence: CalendarOccurrence) =>
    pending?.occurrence === occurrence ? pending.done : occurrence.done;
  return (
    <>
      <ul className={styles.list}>
        {occurrences.map((occurrence) => {
          const span = occurrence.allDay ? null : clipToDay(occurrence, today, timeZone);
          const time = span ? `${timeOfMinutes(span.start)}–${timeOfMinutes(span.end)}` : null;
          return (
            <li key={`${occurrence.eventId}|${occurrence.occurrenceKey}`} className={styles.row}>
              <input
                type="checkbox"
                checked={shownDone(occurrence)}
                aria-label={occurrence.title}
                onChange={(event) => mark.mutate({ occurrence, done: event.target.checked })}
              />
              {time ? <span className={styles.muted}>{time}</span> : null}
              {occurrence.source ? (
                <button
                  type="button"
                  className={styles.rowTitle}
                  onClick={() => setOpened(occurrence)}
                >
                  {occurrence.title}
                </button>
              ) : (
                <span className={styles.rowTitle}>{occurrence.title}</span>
              )}
            </li>
          );
        })}
      </ul>
      {opened?.source ? (
        <EventDialog
          occurrence={opened.source}
          done={opened.done}
          onClose={() => setOpened(null)}
        />
      ) : null}
    </>
  );
}

export function EventsWidget(props: DayProps) {
  const { occurrences, loading, read } = useDayStatistics(props);
  return (
    <Widget
      loading={loading}
      read={read}
      icon={<CalendarDays />}
      title={t("calendar.todayEvents")}
      wide
      empty={occurrences.length === 0 ? t("calendar.noEvents") : null}
    >
      <OccurrenceList occurrences={occurrences} {...props} />
    </Widget>
  );
}

export function ContributionWidget(props: DayProps) {
  const { stats, loading, read } = useDayStatistics(props);
  const pct = Math.round(stats.share * 100);
  return (
    <Widget
      icon={<Target />}
      title={t("calendar.contribution.title")}
      loading={loading}
      read={read}
      empty={stats.planned === 0 ? t("calendar.contribution.empty") : null}
    >
      <p className={styles.note}>
        {t("calendar.contribution.today", { time: duration(stats.goal), pct })}
      </p>
      <ProgressBar value={pct} label={t("calendar.contribution.title")} />
      <p className={styles.note}>
        {t("calendar.contribution.direct", { time: duration(stats.direct) })}
      </p>
      <p className={styles.note}>
        {t("calendar.contribution.planned", { time: duration(stats.planned) })}
      </p>
      <p className={styles.note}>
        {t("calendar.contribution.done", { time: duration(stats.done.goal) })}
      </p>
    </Widget>
  );
}
