import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { CalendarDays } from "lucide-react";
import { localDayOf } from "@data/localDay";
import { useRepositories } from "@data/repositoryContext";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { useSetting } from "@data/settings/useSettings";
import { formatDate } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import type { PaletteEntry } from "@shell/modules/domainModule";
import { anyTextMatches } from "@shell/navigation/palette";
import { calendarRepositoriesKey } from "./calendarRepositories";
import type { CalendarEvent } from "./model";
import { requestCalendarDay } from "./requestedDay";

export const PALETTE_EVENT_LIMIT = 8;

/** The day an event (or a series) starts on, in the person's zone. */
export function startDayOf(event: CalendarEvent, timeZone: string): string {
  if (event.start_date !== null) return event.start_date;
  return event.start_utc === null ? "" : localDayOf(event.start_utc, timeZone);
}

/**
 * Events whose title, note or place holds the query, as they were written (in whatever
 * language), of hidden calendars too: the latest start first. A moved occurrence with its
 * series' title is left out when the series itself is found.
 */
export function findEvents(
  events: readonly CalendarEvent[],
  query: string,
  timeZone: string,
  limit = PALETTE_EVENT_LIMIT,
): CalendarEvent[] {
  const found = events.filter((event) =>
    anyTextMatches([event.title, event.note ?? "", event.location ?? ""], query),
  );
  const seriesTitles = new Map(found.map((event) => [event.id, event.title]));
  return found
    .filter(
      (event) =>
        event.recurring_parent_id === null ||
        seriesTitles.get(event.recurring_parent_id) !== event.title,
    )
    .map((event) => ({ event, day: startDayOf(event, timeZone) }))
    .sort((a, b) => (a.day === b.day ? 0 : a.day < b.day ? 1 : -1))
    .slice(0, limit)
    .map(({ event }) => event);
}

/** The calendar module's palette search: a found event opens the calendar on its day. */
export function useEventPaletteEntries(query: string): readonly PaletteEntry[] {
  const { calendar } = useRepositories(calendarRepositoriesKey);
  const timeZone = effectiveTimeZone(useSetting("user.tz").value);
  const navigate = useNavigate();
  const searching = query.trim() !== "";
  const events = useQuery({
    queryKey: ["calendar", "palette"],
    queryFn: () => calendar.allEvents(),
    enabled: searching,
  });
  if (!searching || !events.data) return [];
  return findEvents(events.data, query, timeZone).map((event) => {
    const day = startDayOf(event, timeZone);
    return {
      key: `calendar:${event.id}`,
      label: day === "" ? event.title : `${event.title} · ${formatDate(day)}`,
      kind: t("search.event"),
      icon: CalendarDays,
      run: () => {
        if (day !== "") requestCalendarDay(day);
        void navigate({ to: "/calendar" });
      },
    };
  });
}
