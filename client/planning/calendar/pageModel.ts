import { addDays, addMonths, isoWeekStart } from "@data/days";
import { instantOfWallTime } from "@data/zonedTime";
import { formatDayParts } from "@shell/format/format";
import { localeTag } from "@shell/i18n/translate";

/**
 * What the calendar page shows for a view and a current date: the visible days, the loaded
 * window in the user's zone, the step of the back and forward buttons and the range title.
 */

export const calendarViews = ["day", "week", "month", "agenda"] as const;
export type CalendarView = (typeof calendarViews)[number];

export const readCalendarView = (value: unknown): CalendarView =>
  (calendarViews as readonly unknown[]).includes(value) ? (value as CalendarView) : "week";

export const agendaDays = 14;

export function visibleDays(view: CalendarView, date: string): string[] {
  const run = (first: string, count: number) =>
    Array.from({ length: count }, (_, i) => addDays(first, i));
  switch (view) {
    case "day":
      return [date];
    case "week":
      return run(isoWeekStart(date), 7);
    case "agenda":
      return run(date, agendaDays);
    case "month":
      return run(isoWeekStart(`${date.slice(0, 7)}-01`), 42);
  }
}

/** The current date after one press of back (-1) or forward (+1). */
export function stepDate(view: CalendarView, date: string, direction: 1 | -1): string {
  switch (view) {
    case "day":
      return addDays(date, direction);
    case "week":
      return addDays(date, 7 * direction);
    case "agenda":
      return addDays(date, agendaDays * direction);
    case "month":
      return addMonths(`${date.slice(0, 7)}-01`, direction);
  }
}

/** From local midnight of the first day to local midnight after the last. */
export function loadedWindow(days: readonly string[], timeZone: string) {
  const first = days[0] ?? "1970-01-01";
  const last = days[days.length - 1] ?? first;
  return {
    start: instantOfWallTime(first, "00:00", timeZone),
    end: instantOfWallTime(addDays(last, 1), "00:00", timeZone),
  };
}

/** The window a view loads when it shows `date`. */
export const viewWindow = (view: CalendarView, date: string, timeZone: string) =>
  loadedWindow(visibleDays(view, date), timeZone);

const upperFirst = (text: string) => text.charAt(0).toLocaleUpperCase() + text.slice(1);

export function rangeTitle(view: CalendarView, date: string, tag = localeTag()): string {
  const days = visibleDays(view, date);
  if (view === "month")
    return upperFirst(formatDayParts(date, { month: "long", year: "numeric" }, tag));
  if (view === "day") {
    return upperFirst(
      formatDayParts(date, { weekday: "long", day: "numeric", month: "long" }, tag),
    );
  }
  const first = days[0] ?? date;
  const last = days[days.length - 1] ?? date;
  return upperFirst(
    `${formatDayParts(first, { day: "numeric", month: "short" }, tag)} — ${formatDayParts(last, { day: "numeric", month: "short", year: "numeric" }, tag)}`,
  );
}
