import { readFlag, readJsonList, readOptionalText, readText } from "@data/rows";
import type { Row } from "@data/adapter";

/**
 * Calendars, events and occurrences as the calendar screens and the other domains see them.
 *
 * Invariants:
 * - An event is all-day when `start_date` is set, otherwise timed (`start_utc` is then set).
 * - Occurrence keys identify one occurrence in `exdates`, `original_start` and `event_done`:
 *   the UTC start instant (24 characters) of a timed occurrence, the start day of an all-day one.
 * - `exdates` and `reminders` read as lists whatever the row holds; `goal_weight` as 0, 1 or 2.
 */

export const defaultCalendarId = "def-cal-personal";
export const defaultCalendarName = "Личный";
export const defaultCalendarColor = "#4338ca";

export type GoalWeight = 0 | 1 | 2;

export interface Calendar {
  id: string;
  name: string;
  color: string | null;
  source: "local" | "google";
  google_id: string | null;
  visible: boolean;
  sync_enabled: boolean;
  created_at: string;
}

export interface CalendarEvent {
  id: string;
  calendar_id: string;
  title: string;
  note: string | null;
  location: string | null;
  start_utc: string | null;
  end_utc: string | null;
  tz: string | null;
  start_date: string | null;
  end_date: string | null;
  rrule: string | null;
  exdates: string[];
  recurring_parent_id: string | null;
  original_start: string | null;
  reminders: number[];
  goal_id: string | null;
  goal_weight: GoalWeight;
  google_id: string | null;
  etag: string | null;
  created_at: string;
  updated_at: string;
  deleted_at: string | null;
}

/** The writable fields of an event; the repository manages the rest. */
export type EventValues = Pick<
  CalendarEvent,
  | "calendar_id"
  | "title"
  | "note"
  | "location"
  | "start_utc"
  | "end_utc"
  | "tz"
  | "start_date"
  | "end_date"
  | "rrule"
  | "reminders"
  | "goal_id"
  | "goal_weight"
>;

export type EventPatch = Partial<EventValues>;

export interface Occurrence {
  event: CalendarEvent;
  key: string;
  allDay: boolean;
  /** Instants; for all-day occurrences the UTC midnights of the first day and of the day after. */
  start: string;
  end: string;
  /** All-day occurrences only: the first day and the exclusive end day. */
  startDate: string | null;
  endDate: string | null;
  /** Whether it comes from a rule. */
  recurring: boolean;
}

export const eventColumns = [
  "calendar_id",
  "title",
  "note",
  "location",
  "start_utc",
  "end_utc",
  "tz",
  "start_date",
  "end_date",
  "rrule",
  "exdates",
  "recurring_parent_id",
  "original_start",
  "reminders",
  "goal_id",
  "goal_weight",
  "google_id",
  "etag",
  "gsync_dirty",
  "deleted_at",
] as const;

export const calendarColumns = [
  "name",
  "color",
  "source",
  "google_id",
  "visible",
  "sync_enabled",
  "sync_token",
] as const;

const readWeight = (value: unknown): GoalWeight => (value === 1 || value === 2 ? value : 0);

export function readEvent(row: Row): CalendarEvent {
  return {
    id: readText(row.id),
    calendar_id: readText(row.calendar_id),
    title: readText(row.title),
    note: readOptionalText(row.note),
    location: readOptionalText(row.location),
    start_utc: readOptionalText(row.start_utc),
    end_utc: readOptionalText(row.end_utc),
    tz: readOptionalText(row.tz),
    start_date: readOptionalText(row.start_date),
    end_date: readOptionalText(row.end_date),
    rrule: readOptionalText(row.rrule),
    exdates: readJsonList(row.exdates).filter((k): k is string => typeof k === "string"),
    recurring_parent_id: readOptionalText(row.recurring_parent_id),
    original_start: readOptionalText(row.original_start),
    reminders: readJsonList(row.reminders).filter(
      (m): m is number => typeof m === "number" && Number.isFinite(m) && m >= 0,
    ),
    goal_id: readOptionalText(row.goal_id),
    goal_weight: readWeight(row.goal_weight),
    google_id: readOptionalText(row.google_id),
    etag: readOptionalText(row.etag),
    created_at: readText(row.created_at),
    updated_at: readText(row.updated_at),
    deleted_at: readOptionalText(row.deleted_at),
  };
}

export function readCalendar(row: Row): Calendar {
  return {
    id: readText(row.id),
    name: readText(row.name),
    color: readOptionalText(row.color),
    source: row.source === "google" ? "google" : "local",
    google_id: readOptionalText(row.google_id),
    visible: readFlag(row.visible),
    sync_enabled: readFlag(row.sync_enabled),
    created_at: readText(row.created_at),
  };
}

export const isAllDay = (event: Pick<CalendarEvent, "start_date">) => event.start_date !== null;

/** Calendars that can take new events: local ones and synchronised Google ones. */
export const takesEvents = (calendar: Calendar) =>
  calendar.source === "local" || calendar.sync_enabled;
