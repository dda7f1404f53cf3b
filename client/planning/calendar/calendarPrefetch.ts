import { type QueryClient, queryOptions } from "@tanstack/react-query";
import { localDayOf } from "@data/localDay";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { settingsRepositoryKey } from "@data/settings/settingsRepository";
import { settingQuery } from "@data/settings/useSettings";
import type { PagePrefetchContext } from "@shell/modules/domainModule";
import { calendarKeys } from "./calendarKeys";
import type { CalendarRepository } from "./calendarRepository";
import { calendarRepositoriesKey } from "./calendarRepositories";
import { type CalendarView, readCalendarView, stepDate, viewWindow } from "./pageModel";

/**
 * The calendar page's window reads as query options, shared by the page and by the reads made
 * ahead of it: when navigation to the page begins, and for the windows one step either side of
 * the one on screen, so that paging back and forth finds its data in the cache.
 */

/** The visible calendars' series, read once for all the windows a person pages through. */
export const seriesQuery = (calendar: CalendarRepository) =>
  queryOptions({
    queryKey: calendarKeys.series,
    queryFn: () => calendar.seriesEvents("visible"),
  });

/**
 * The visible calendars' occurrences in [start, end). The series come from their own cached read
 * (any calendar change marks both stale, and a stale one is read again first); the window's own
 * events are read meanwhile.
 */
export const occurrencesQuery = (
  client: QueryClient,
  calendar: CalendarRepository,
  start: string,
  end: string,
) =>
  queryOptions({
    queryKey: calendarKeys.occurrences(start, end),
    queryFn: () =>
      calendar.occurrencesWithSeries(
        client.fetchQuery(seriesQuery(calendar)),
        start,
        end,
        "visible",
      ),
  });

/** The done marks of occurrences in [start, end). */
export const doneSetQuery = (calendar: CalendarRepository, start: string, end: string) =>
  queryOptions({
    queryKey: calendarKeys.done(start, end),
    queryFn: () => calendar.doneSet(start, end),
  });

/** Fills the cache with what the page shows of one window. */
export function prefetchWindow(
  client: QueryClient,
  calendar: CalendarRepository,
  window: { start: string; end: string },
): Promise<unknown> {
  return Promise.all([
    client.prefetchQuery(occurrencesQuery(client, calendar, window.start, window.end)),
    client.prefetchQuery(doneSetQuery(calendar, window.start, window.end)),
  ]);
}

/** The windows one step back and one step forward of a view's date. */
export function neighbourWindows(view: CalendarView, date: string, timeZone: string) {
  return ([-1, 1] as const).map((direction) =>
    viewWindow(view, stepDate(view, date, direction), timeZone),
  );
}

/**
 * The page opens on today in the stored view: reads that window while the page loads. Until the
 * view and zone settings are read, the window of what the cache already knows (the week view,
 * the system's zone) is read beside them; it is right nearly always, and saves a round trip.
 */
export async function prefetchCalendarPage({ queryClient, repositories }: PagePrefetchContext) {
  const settings = repositories.get(settingsRepositoryKey);
  const { calendar } = repositories.get(calendarRepositoriesKey);
  const viewQuery = settingQuery(settings, "calendar.view");
  const zoneQuery = settingQuery(settings, "user.tz");
  const windowOf = (view: unknown, zone: unknown) => {
    const timeZone = effectiveTimeZone(zone);
    const today = localDayOf(new Date(), timeZone);
    return viewWindow(readCalendarView(view), today, timeZone);
  };
  const guess = windowOf(
    queryClient.getQueryData(viewQuery.queryKey),
    queryClient.getQueryData(zoneQuery.queryKey),
  );
  const guessed = prefetchWindow(queryClient, calendar, guess);
  const [view, zone] = await Promise.all([
    queryClient.ensureQueryData(viewQuery),
    queryClient.ensureQueryData(zoneQuery),
  ]);
  const actual = windowOf(view, zone);
  if (actual.start === guess.start && actual.end === guess.end) return guessed;
  return Promise.all([guessed, prefetchWindow(queryClient, calendar, actual)]);
}
