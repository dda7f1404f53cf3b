import { addDays, isCalendarDate } from "@data/days";
import { instantOfWallTime, wallTimeOf } from "@data/zonedTime";
import type { EventValues, GoalWeight, Occurrence } from "./model";
import { formFromRule, noRepeat, type RepeatForm, ruleFromForm } from "./ruleForm";

/**
 * The event dialog's fields and the event they build.
 *
 * Invariants:
 * - Times are the user's zone's wall clock; the event stores instants and that zone.
 * - An end not after the start means the next day (an evening-to-morning event); an event longer
 *   than 24 hours is refused. An all-day event's last day is never before its first.
 * - The goal weight is 0 without a goal.
 */

export interface EventForm {
  title: string;
  allDay: boolean;
  date: string;
  /** All-day: the last day (inclusive); "" means the date. */
  endDate: string;
  start: string;
  end: string;
  repeat: RepeatForm;
  reminders: number[];
  goalId: string;
  weight: GoalWeight;
  calendarId: string;
  note: string;
  done: boolean;
}

export type EventFormError = "title" | "date" | "calendar" | "badTime" | "tooLong";

export function newEventForm(
  date: string,
  calendarId: string,
  fields: Partial<EventForm> = {},
): EventForm {
  return {
    title: "",
    allDay: false,
    date,
    endDate: "",
    start: "09:00",
    end: "10:00",
    repeat: noRepeat,
    reminders: [10],
    goalId: "",
    weight: 0,
    calendarId,
    note: "",
    done: false,
    ...fields,
  };
}

export function formOfOccurrence(
  occurrence: Occurrence,
  timeZone: string,
  done: boolean,
): EventForm {
  const event = occurrence.event;
  const common = {
    title: event.title,
    repeat: formFromRule(event.rrule),
    reminders: [...event.reminders].sort((a, b) => a - b),
    goalId: event.goal_id ?? "",
    weight: event.goal_id ? event.goal_weight : (0 as GoalWeight),
    calendarId: event.calendar_id,
    note: event.note ?? "",
    done,
  };
  if (occurrence.allDay) {
    const date = occurrence.startDate ?? occurrence.key;
    return {
      ...common,
      allDay: true,
      date,
      endDate: addDays(occurrence.endDate ?? addDays(date, 1), -1),
      start: "09:00",
      end: "10:00",
    };
  }
  const start = wallTimeOf(occurrence.start, timeZone);
  const end = wallTimeOf(occurrence.end, timeZone);
  return {
    ...common,
    allDay: false,
    date: start.day,
    endDate: "",
    start: start.time,
    end: end.time,
  };
}

export type BuiltEvent = { ok: true; values: EventValues } | { ok: false; error: EventFormError };

const DAY_MS = 86_400_000;

export function buildEvent(form: EventForm, timeZone: string): BuiltEvent {
  const title = form.title.trim();
  if (title === "") return { ok: false, error: "title" };
  if (!isCalendarDate(form.date)) return { ok: false, error: "date" };
  if (form.calendarId === "") return { ok: false, error: "calendar" };
  const note = form.note.trim();
  const common = {
    calendar_id: form.calendarId,
    title,
    note: note === "" ? null : note,
    rrule: ruleFromForm(form.repeat, form.date),
    reminders: [...new Set(form.reminders)].sort((a, b) => a - b),
    goal_id: form.goalId === "" ? null : form.goalId,
    goal_weight: form.goalId === "" ? (0 as GoalWeight) : form.weight,
    tz: timeZone,
  };
  if (form.allDay) {
    const last =
      isCalendarDate(form.endDate) && form.endDate >= form.date ? form.endDate : form.date;
    return {
      ok: true,
      values: {
        ...common,
        location: null,
        start_date: form.date,
        end_date: addDays(last, 1),
        start_utc: null,
        end_utc: null,
      },
    };
  }
  let start: string;
  let end: string;
  try {
    start = instantOfWallTime(form.date, form.start, timeZone);
    end = instantOfWallTime(form.date, form.end, timeZone);
    if (end <= start) end = instantOfWallTime(addDays(form.date, 1), form.end, timeZone);
  } catch {
    return { ok: false, error: "badTime" };
  }
  if (Date.parse(end) - Date.parse(start) > DAY_MS) return { ok: false, error: "tooLong" };
  return {
    ok: true,
    values: {
      ...common,
      location: null,
      start_utc: start,
      end_utc: end,
      start_date: null,
      end_date: null,
    },
  };
}
