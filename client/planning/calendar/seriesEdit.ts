import { addDays, daysBetween, isCalendarDate } from "@data/days";
import { allDayLength, eventZone, timedSpan } from "./expansion";
import type { CalendarEvent, EventPatch, EventValues, Occurrence } from "./model";
import {
  floatingOfInstant,
  instantOfFloating,
  parseRule,
  ruleParts,
  writeRuleParts,
} from "./recurrence";
import { nthWeekdayOf, weekdayCodes } from "./ruleForm";
import { splitRule } from "./seriesSplit";

/**
 * What editing one occurrence of an event changes, as a list of steps with no database in
 * sight: the repository reads what the plan needs, runs the steps as one batch, and nothing
 * else decides.
 *
 * Invariants:
 * - Every occurrence keeps its identity across an edit: a done mark follows the occurrence to the
 *   row and key it has afterwards (an override, a new series, a moved single event, a shifted
 *   series), and the dialog's done box applies there, never to the key left behind.
 * - A series moved by days ("following" or "all") carries its weekday and month-day parts along,
 *   so the moved occurrence is where it was dropped and the rest keep their spacing; a rule the
 *   patch brings is taken as written.
 * - A patch's `rrule: null` means "stop repeating"; a field left undefined is unchanged.
 */

export type SeriesMode = "this" | "following" | "all";

/** A row the plan creates; later steps refer to it as `newRow`. */
export const newRow = "\u0000new";

export type EditStep =
  | { kind: "insert"; values: Record<string, unknown> }
  | { kind: "update"; id: string; values: Record<string, unknown> }
  | { kind: "softDelete"; id: string }
  | { kind: "deleteSeries"; id: string }
  | { kind: "moveDone"; fromEvent: string; fromKey: string; toEvent: string; toKey: string }
  | { kind: "setDone"; event: string; key: string; done: boolean };

export interface EditInput {
  /** The event as stored now. */
  series: CalendarEvent;
  occurrence: Occurrence;
  /** Only the fields that change (no undefined values). */
  patch: EventPatch;
  mode: SeriesMode;
  /** The event's live overrides (needed when the whole series moves). */
  overrides: readonly { id: string; original_start: string | null }[];
  /** The keys of the event's done marks. */
  doneKeys: readonly string[];
  /** The done box's new state when it changed. */
  done?: boolean;
}

/** The fields a copy of an event starts from (a new series, an override). */
function copiedValues(event: CalendarEvent): EventValues {
  return {
    calendar_id: event.calendar_id,
    title: event.title,
    note: event.note,
    location: event.location,
    start_utc: event.start_utc,
    end_utc: event.end_utc,
    tz: event.tz,
    start_date: event.start_date,
    end_date: event.end_date,
    rrule: event.rrule,
    reminders: event.reminders,
    goal_id: event.goal_id,
    goal_weight: event.goal_weight,
  };
}

/** An occurrence's own times as event fields. */
function occurrenceTimes(occurrence: Occurrence): EventPatch {
  return occurrence.allDay
    ? {
        start_date: occurrence.startDate,
        end_date: occurrence.endDate,
        start_utc: null,
        end_utc: null,
      }
    : { start_utc: occurrence.start, end_utc: occurrence.end, start_date: null, end_date: null };
}

const isoOf = (ms: number) => new Date(ms).toISOString();

/** The key of the first occurrence of a row with these times. */
function firstKey(values: Pick<EventValues, "start_date" | "start_utc">): string {
  if (values.start_date) return values.start_date;
  const at = Date.parse(values.start_utc ?? "");
  return Number.isFinite(at) ? isoOf(at) : (values.start_utc ?? "");
}

/** Keys of a timed series whose start moves: by the same wall-clock distance in its zone. */
function timedKeyShift(zone: string, oldStart: number, newStart: number) {
  const wallShift =
    floatingOfInstant(newStart, zone).getTime() - floatingOfInstant(oldStart, zone).getTime();
  return (key: string) => {
    const at = Date.parse(key);
    if (!Number.isFinite(at)) return key;
    return isoOf(
      instantOfFloating(new Date(floatingOfInstant(at, zone).getTime() + wallShift), zone),
    );
  };
}

const dayShift = (days: number) => (key: string) =>
  isCalendarDate(key) ? addDays(key, days) : key;

const dayOfFloating = (floating: Date) => floating.toISOString().slice(0, 10);

/** Whole days between an occurrence's day and the day it moves to (on the zone's wall clock). */
function daysMoved(occurrence: Occurrence, patch: EventPatch, zone: string): number {
  if (occurrence.allDay) {
    if (typeof patch.start_date !== "string") return 0;
    const days = daysBetween(occurrence.startDate ?? occurrence.key, patch.start_date);
    return Number.isFinite(days) ? Math.round(days) : 0;
  }
  if (typeof patch.start_utc !== "string") return 0;
  const to = Date.parse(patch.start_utc);
  if (!Number.isFinite(to)) return 0;
  const before = dayOfFloating(floatingOfInstant(Date.parse(occurrence.start), zone));
  const after = dayOfFloating(floatingOfInstant(to, zone));
  return Math.round(daysBetween(before, after));
}

const BYDAY_ENTRY = /^([+-]?\d{0,2})(MO|TU|WE|TH|FR|SA|SU)$/;

/**
 * A rule moved by `days` to a series whose occurrence now falls on `day`: weekdays shift by as
 * many days, a single month day or n-th weekday of a monthly rule and the date of a yearly one
 * become those of `day`. Parts taken from the start (none written) need nothing: the start moves.
 */
export function ruleMovedBy(rule: string, days: number, day: string): string {
  if (days === 0 || parseRule(rule) === null) return rule;
  const parts = ruleParts(rule);
  const freq = parts.get("FREQ")?.toUpperCase();
  const byday = parts.get("BYDAY");
  const monthDays = parts.get("BYMONTHDAY");
  if (byday !== undefined) {
    const entries = byday.split(",").map((entry) => BYDAY_ENTRY.exec(entry.trim().toUpperCase()));
    const ordinal = entries.some((m) => m !== null && m[1] !== "");
    if ((freq === "MONTHLY" || freq === "YEARLY") && ordinal && entries.length === 1) {
      const { nth, weekday } = nthWeekdayOf(day);
      const wasLast = (entries[0]?.[1] ?? "").startsWith("-");
      const lastWeek = Number(day.slice(8, 10)) + 7 > daysInMonthOf(day);
      parts.set("BYDAY", `${wasLast && lastWeek ? -1 : nth}${weekday}`);
    } else if (entries.every((m) => m !== null)) {
      const shift = ((days % 7) + 7) % 7;
      parts.set(
        "BYDAY",
        entries
          .map((m) => {
            const [, n = "", code = "MO"] = m as RegExpExecArray;
            const index = weekdayCodes.indexOf(code as (typeof weekdayCodes)[number]);
            return `${n}${weekdayCodes[(index + shift) % 7]}`;
          })
          .join(","),
      );
    }
  }
  if (monthDays !== undefined) {
    const list = monthDays.split(",").map((d) => Number(d.trim()));
    const dayOfMonth = Number(day.slice(8, 10));
    if (list.length === 1) {
      parts.set("BYMONTHDAY", String(dayOfMonth));
    } else {
      const moved = list.map((d) => d + days).filter((d) => d >= 1 && d <= 31);
      parts.set("BYMONTHDAY", (moved.length > 0 ? moved : [dayOfMonth]).join(","));
    }
    const months = parts.get("BYMONTH");
    if (freq === "YEARLY" && months !== undefined && !months.includes(",")) {
      parts.set("BYMONTH", String(Number(day.slice(5, 7))));
    }
  }
  return writeRuleParts(parts);
}

function daysInMonthOf(day: string): number {
  const [y, m] = [Number(day.slice(0, 4)), Number(day.slice(5, 7))];
  return new Date(Date.UTC(y, m, 0)).getUTCDate();
}

/** The day (on the zone's wall clock) of a row's first occurrence. */
function startDay(values: Pick<EventValues, "start_date" | "start_utc" | "tz">): string {
  if (values.start_date) return values.start_date;
  return dayOfFloating(
    floatingOfInstant(Date.parse(values.start_utc ?? ""), eventZone({ tz: values.tz ?? null })),
  );
}

/** Steps moving the done marks `keys` of one event to another row or key. */
function doneMoves(
  from: string,
  keys: readonly string[],
  to: string,
  keyOf: (key: string) => string,
  later: boolean,
): EditStep[] {
  const moves = keys
    .map((key) => ({ key, moved: keyOf(key) }))
    .filter(({ key, moved }) => to !== from || key !== moved);
  // Within one row, marks moving later go last-first (and earlier ones first-first), so none
  // lands on a mark that has not moved yet.
  moves.sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0) * (later ? -1 : 1));
  return moves.map(({ key, moved }) => ({
    kind: "moveDone",
    fromEvent: from,
    fromKey: key,
    toEvent: to,
    toKey: moved,
  }));
}

/** The steps of editing `occurrence` of `series` with `patch` in `mode`. */
export function planOccurrenceUpdate(input: EditInput): EditStep[] {
  const { series, occurrence, patch, mode, doneKeys, done } = input;
  const recurring = parseRule(series.rrule) !== null;
  const steps: EditStep[] = [];
  const markDone = (event: string, key: string) => {
    if (done !== undefined) steps.push({ kind: "setDone", event, key, done });
  };

  if (!recurring || mode === "all") {
    if (
      patch.calendar_id !== undefined &&
      patch.calendar_id !== series.calendar_id &&
      series.google_id !== null
    ) {
      // A Google event cannot change calendars there: it is deleted and made anew here.
      const values = { ...copiedValues(series), ...patch };
      steps.push(
        { kind: "deleteSeries", id: series.id },
        { kind: "insert", values: { ...values, exdates: series.exdates } },
      );
      const key = recurring ? occurrence.key : firstKey(values);
      steps.push(
        ...doneMoves(series.id, doneKeys, newRow, (k) => (k === occurrence.key ? key : k), false),
      );
      markDone(newRow, key);
      return steps;
    }
    if (!recurring) {
      steps.push({ kind: "update", id: series.id, values: { ...patch } });
      const key = firstKey({ ...series, ...patch });
      const own = doneKeys.filter((k) => k === occurrence.key);
      steps.push(...doneMoves(series.id, own, series.id, () => key, key > occurrence.key));
      markDone(series.id, key);
      return steps;
    }
    return planWholeSeries(input, steps, markDone);
  }

  if (mode === "this") {
    const values = { ...copiedValues(series), ...occurrenceTimes(occurrence), ...patch };
    steps.push({
      kind: "insert",
      values: {
        ...values,
        rrule: null,
        exdates: [],
        recurring_parent_id: series.id,
        original_start: occurrence.key,
      },
    });
    if (!series.exdates.includes(occurrence.key)) {
      steps.push({
        kind: "update",
        id: series.id,
        values: { exdates: [...series.exdates, occurrence.key] },
      });
    }
    const key = firstKey(values);
    const own = doneKeys.filter((k) => k === occurrence.key);
    steps.push(...doneMoves(series.id, own, newRow, () => key, false));
    markDone(newRow, key);
    return steps;
  }

  // "following": the series ends before the occurrence and a new one starts from it.
  const { earlier, later } = splitRule(series, occurrence.key);
  const values = { ...copiedValues(series), ...occurrenceTimes(occurrence), ...patch };
  const days = daysMoved(occurrence, patch, eventZone(series));
  const rule =
    "rrule" in patch ? (patch.rrule ?? null) : ruleMovedBy(later, days, startDay(values));
  const key = firstKey(values);
  // Later keys move as the occurrence did: by days for all-day series, on the wall clock else.
  const keyOf = occurrence.allDay
    ? dayShift(days)
    : timedKeyShift(eventZone(series), Date.parse(occurrence.start), Date.parse(key));
  steps.push({
    kind: "insert",
    values: {
      ...values,
      rrule: rule,
      exdates: rule === null ? [] : series.exdates.filter((k) => k > occurrence.key).map(keyOf),
    },
  });
  steps.push(
    earlier === null
      ? { kind: "softDelete", id: series.id }
      : { kind: "update", id: series.id, values: { rrule: earlier } },
  );
  const following = doneKeys.filter((k) => k >= occurrence.key);
  steps.push(
    ...doneMoves(
      series.id,
      rule === null ? following.filter((k) => k === occurrence.key) : following,
      newRow,
      (k) => (k === occurrence.key ? key : keyOf(k)),
      false,
    ),
  );
  markDone(newRow, key);
  return steps;
}

/** Mode "all" on a series: the whole series moves by the occurrence's shift. */
function planWholeSeries(
  input: EditInput,
  steps: EditStep[],
  markDone: (event: string, key: string) => void,
): EditStep[] {
  const { series, occurrence, patch, overrides, doneKeys } = input;
  const next: Record<string, unknown> = { ...patch };
  const patchTimed = typeof patch.start_utc === "string" && !patch.start_date;
  const patchAllDay = typeof patch.start_date === "string";
  let keyOf: ((key: string) => string) | null = null;
  let later = false;
  let occurrenceKey = occurrence.key;
  if (patchTimed && series.start_date === null) {
    const zone = eventZone(series);
    const to = Date.parse(patch.start_utc as string);
    // The series moves on its zone's wall clock by as much as the occurrence did.
    const wallShift =
      floatingOfInstant(to, zone).getTime() -
      floatingOfInstant(Date.parse(occurrence.start), zone).getTime();
    const duration =
      typeof patch.end_utc === "string"
        ? Date.parse(patch.end_utc) - to
        : Date.parse(occurrence.end) - Date.parse(occurrence.start);
    const oldStart = timedSpan(series).start;
    const newStart = instantOfFloating(
      new Date(floatingOfInstant(oldStart, zone).getTime() + wallShift),
      zone,
    );
    next.start_utc = isoOf(newStart);
    next.end_utc = isoOf(newStart + duration);
    if (wallShift !== 0) {
      keyOf = timedKeyShift(zone, oldStart, newStart);
      later = wallShift > 0;
      occurrenceKey = keyOf(occurrence.key);
      if (!("rrule" in patch) && series.rrule !== null) {
        const days = daysMoved(occurrence, patch, zone);
        next.rrule = ruleMovedBy(series.rrule, days, startDay({ ...series, ...next }));
      }
    }
  } else if (patchAllDay && series.start_date !== null) {
    // The series keeps its own dates, moved by as many days as the occurrence was.
    const days = daysMoved(occurrence, patch, "UTC");
    delete next.start_date;
    delete next.end_date;
    if (days !== 0) {
      keyOf = dayShift(days);
      later = days > 0;
      occurrenceKey = patch.start_date as string;
      next.start_date = addDays(series.start_date, days);
      next.end_date = addDays(series.start_date, days + allDayLength(series));
      if (!("rrule" in patch) && series.rrule !== null) {
        next.rrule = ruleMovedBy(series.rrule, days, next.start_date as string);
      }
    }
  }
  if (keyOf === null) {
    steps.push({ kind: "update", id: series.id, values: next });
    markDone(series.id, occurrence.key);
    return steps;
  }
  // Exclusions, overrides and done marks name occurrences by key: they move with the series,
  // so a replaced or deleted occurrence does not come back at its new time.
  const move = keyOf;
  steps.push({
    kind: "update",
    id: series.id,
    values: { ...next, exdates: series.exdates.map(move) },
  });
  for (const override of overrides) {
    if (override.original_start === null) continue;
    steps.push({
      kind: "update",
      id: override.id,
      values: { original_start: move(override.original_start) },
    });
  }
  steps.push(...doneMoves(series.id, doneKeys, series.id, move, later));
  markDone(series.id, occurrenceKey);
  return steps;
}
