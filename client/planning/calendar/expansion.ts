import { addDays, daysBetween } from "@data/days";
import type { CalendarEvent, Occurrence } from "./model";
import { floatingBetween, floatingOfInstant, instantOfFloating, parseRule } from "./recurrence";

/**
 * Occurrences of events over a bounded window [S, E) of instants.
 *
 * Invariants:
 * - Expansion only ever runs over the window, never over a whole open-ended series.
 * - Timed series repeat on the wall clock of their zone (`tz`, "UTC" when null): a weekly 09:00
 *   stays at 09:00 on both sides of a daylight-saving change while `start_utc` never changes.
 * - All-day series repeat on calendar days; their instants are UTC midnights. The window is in
 *   the user's local time while all-day days are UTC days, hence one day of slack on each side.
 * - Keys listed in `exdates` never yield an occurrence; a deleted event yields none.
 */

const HOUR_MS = 3_600_000;
const DAY_MS = 86_400_000;

const iso = (ms: number) => new Date(ms).toISOString();
const dayOfIso = (instant: string) => instant.slice(0, 10);
const midnight = (day: string) => Date.parse(`${day}T00:00:00.000Z`);

export interface Window {
  start: string;
  end: string;
}

/** Every occurrence of one event that touches [S, E). */
export function expandEvent(event: CalendarEvent, window: Window): Occurrence[] {
  if (event.deleted_at !== null) return [];
  const excluded = new Set(event.exdates);
  const all = event.start_date !== null ? expandAllDay(event, window) : expandTimed(event, window);
  return all.filter((occurrence) => !excluded.has(occurrence.key));
}

/** The occurrences of many events, sorted by start (ties keep the events' order). */
export function expandEvents(events: readonly CalendarEvent[], window: Window): Occurrence[] {
  return events
    .flatMap((event) => expandEvent(event, window))
    .sort((a, b) => (a.start < b.start ? -1 : a.start > b.start ? 1 : 0));
}

/** Length in days of an all-day event: at least one. */
export function allDayLength(event: Pick<CalendarEvent, "start_date" | "end_date">): number {
  const start = event.start_date ?? "";
  const end = event.end_date ?? addDays(start, 1);
  const length = Math.round(daysBetween(start, end));
  return Number.isFinite(length) ? Math.max(1, length) : 1;
}

function allDayOccurrence(event: CalendarEvent, day: string, length: number, recurring: boolean) {
  const endDate = addDays(day, length);
  return {
    event,
    key: day,
    allDay: true,
    start: iso(midnight(day)),
    end: iso(midnight(endDate)),
    startDate: day,
    endDate,
    recurring,
  } satisfies Occurrence;
}

function expandAllDay(event: CalendarEvent, window: Window): Occurrence[] {
  const startDate = event.start_date as string;
  const length = allDayLength(event);
  const S = Date.parse(window.start);
  const E = Date.parse(window.end);
  const options = parseRule(event.rrule);
  let candidates: string[];
  if (options === null) {
    candidates = [startDate];
  } else {
    const from = new Date(S - (length + 2) * DAY_MS);
    const to = new Date(E + DAY_MS);
    candidates = floatingBetween(options, new Date(midnight(startDate)), from, to).map((d) =>
      dayOfIso(d.toISOString()),
    );
  }
  return candidates
    .filter((day) => midnight(addDays(day, length)) > S - DAY_MS && midnight(day) < E + DAY_MS)
    .map((day) => allDayOccurrence(event, day, length, options !== null));
}

/** Start and end instants (ms) of a timed event; an event without an end lasts one hour. */
export function timedSpan(event: Pick<CalendarEvent, "start_utc" | "end_utc">) {
  const start = Date.parse(event.start_utc ?? "");
  const parsedEnd = event.end_utc === null ? Number.NaN : Date.parse(event.end_utc);
  const end = Number.isFinite(parsedEnd) ? parsedEnd : start + HOUR_MS;
  return { start, end };
}

/** The zone a timed event repeats in. */
export const eventZone = (event: Pick<CalendarEvent, "tz">) => event.tz || "UTC";

function expandTimed(event: CalendarEvent, window: Window): Occurrence[] {
  const { start: A, end: B } = timedSpan(event);
  if (!Number.isFinite(A)) return [];
  const D = B - A;
  const S = Date.parse(window.start);
  const E = Date.parse(window.end);
  const options = parseRule(event.rrule);
  const occurrence = (M: number): Occurrence => ({
    event,
    key: iso(M),
    allDay: false,
    start: iso(M),
    end: iso(M + D),
    startDate: null,
    endDate: null,
    recurring: options !== null,
  });
  if (options === null) return B > S && A < E ? [occurrence(A)] : [];
  let zone = eventZone(event);
  let dtstart: Date;
  try {
    dtstart = floatingOfInstant(A, zone);
  } catch {
    // An unknown zone: the series repeats on UTC rather than vanishing.
    zone = "UTC";
    dtstart = floatingOfInstant(A, zone);
  }
  const from = new Date(floatingOfInstant(S, zone).getTime() - (DAY_MS + D));
  const to = new Date(floatingOfInstant(E, zone).getTime() + DAY_MS);
  // What can show starts after the window's start less the duration.
  const shown = new Date(floatingOfInstant(S - D, zone).getTime() + 1);
  return floatingBetween(options, dtstart, from, to, shown)
    .map((floating) => instantOfFloating(floating, zone))
    .filter((M) => M + D > S && M < E)
    .map(occurrence);
}
