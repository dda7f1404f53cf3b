import { keepPreviousData, useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect } from "react";
import { useRepositories } from "@data/repositoryContext";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { useSetting } from "@data/settings/useSettings";
import { whenIdle } from "@shell/idle";
import { type CalendarRepositories, calendarRepositoriesKey } from "./calendarRepositories";
import { calendarKeys } from "./calendarKeys";
import {
  doneSetQuery,
  neighbourWindows,
  occurrencesQuery,
  prefetchWindow,
} from "./calendarPrefetch";
import { type CalendarView, viewWindow } from "./pageModel";

export function useCalendarRepositories(): CalendarRepositories {
  return useRepositories(calendarRepositoriesKey);
}

/** The user's zone: `user.tz`, else the system's. */
export function useTimeZone(): string {
  return effectiveTimeZone(useSetting("user.tz").value);
}

/** The live calendars; the default one is created on first use. */
export function useCalendars() {
  const { calendar } = useCalendarRepositories();
  return useQuery({
    queryKey: calendarKeys.calendars,
    // One read in the usual case: the default calendar is only made when there is none.
    queryFn: async () => {
      const list = await calendar.calendars();
      if (list.length > 0) return list;
      await calendar.ensureDefaultCalendar();
      return calendar.calendars();
    },
  });
}

/**
 * Occurrences of the visible calendars in [start, end); shows the previous window while loading.
 * Any change of a calendar marks every "calendar" read stale, these too.
 */
export function useOccurrences(start: string, end: string) {
  const client = useQueryClient();
  const { calendar } = useCalendarRepositories();
  return useQuery({
    ...occurrencesQuery(client, calendar, start, end),
    placeholderData: keepPreviousData,
  });
}

export function useDoneSet(start: string, end: string) {
  const { calendar } = useCalendarRepositories();
  return useQuery({ ...doneSetQuery(calendar, start, end), placeholderData: keepPreviousData });
}

/**
 * Reads the window a view will show, for a change of view: called before the change is stored,
 * the read reaches the host ahead of the write instead of queueing behind it. Never fails.
 */
export function useReadAhead(timeZone: string) {
  const client = useQueryClient();
  const { calendar } = useCalendarRepositories();
  return useCallback(
    (view: CalendarView, date: string) =>
      prefetchWindow(client, calendar, viewWindow(view, date, timeZone)),
    [client, calendar, timeZone],
  );
}

/**
 * Once the window on screen has its data, reads the windows one step either side of it and,
 * when the page is idle, the month around its date: six weeks are the costliest view to switch
 * to, and the read stays fresh while the person pages through that month.
 */
export function usePrefetchNeighbours(
  view: CalendarView,
  date: string,
  timeZone: string,
  ready: boolean,
) {
  const client = useQueryClient();
  const { calendar } = useCalendarRepositories();
  useEffect(() => {
    if (!ready) return;
    for (const window of neighbourWindows(view, date, timeZone)) {
      void prefetchWindow(client, calendar, window);
    }
    if (view === "month") return;
    return whenIdle(
      () => void prefetchWindow(client, calendar, viewWindow("month", date, timeZone)),
    ).cancel;
  }, [client, calendar, view, date, timeZone, ready]);
}

export function useGoalOptions(enabled = true) {
  const { goals } = useCalendarRepositories();
  return useQuery({ queryKey: calendarKeys.goalOptions, queryFn: () => goals.active(), enabled });
}

/** A linked goal that is no longer offered (done, archived, deleted), for its title. */
export function useLinkedGoal(id: string, enabled: boolean) {
  const { goals } = useCalendarRepositories();
  return useQuery({
    queryKey: calendarKeys.linkedGoal(id),
    queryFn: () => goals.byId(id),
    enabled: enabled && id !== "",
  });
}
