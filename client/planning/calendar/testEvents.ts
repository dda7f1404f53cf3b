import type { CalendarEvent } from "./model";

/** An event row for tests: timed, one hour, no rule, unless `fields` say otherwise. */
export function testEvent(fields: Partial<CalendarEvent> = {}): CalendarEvent {
  return {
    id: "ev-1",
    calendar_id: "def-cal-personal",
    title: "Встреча",
    note: null,
    location: null,
    start_utc: null,
    end_utc: null,
    tz: null,
    start_date: null,
    end_date: null,
    rrule: null,
    exdates: [],
    recurring_parent_id: null,
    original_start: null,
    reminders: [],
    goal_id: null,
    goal_weight: 0,
    google_id: null,
    etag: null,
    created_at: "2026-01-01T00:00:00.000Z",
    updated_at: "2026-01-01T00:00:00.000Z",
    deleted_at: null,
    ...fields,
  };
}
