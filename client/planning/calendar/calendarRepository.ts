import type { DbAdapter, SqlValue, Statement } from "@data/adapter";
import {
  buildInsertStatement,
  buildUpdateStatement,
  createTableRepository,
  recordNotFound,
  type RepositoryClock,
  systemClock,
} from "@data/tableRepository";
import { expandEvents } from "./expansion";
import {
  type Calendar,
  calendarColumns,
  type CalendarEvent,
  defaultCalendarColor,
  defaultCalendarId,
  defaultCalendarName,
  type EventPatch,
  type EventValues,
  eventColumns,
  type Occurrence,
  readCalendar,
  readEvent,
} from "./model";
import type { ImportedEvent } from "./ics";
import { parseRule } from "./recurrence";
import { splitRule } from "./seriesSplit";
import { type EditStep, newRow, planOccurrenceUpdate, type SeriesMode } from "./seriesEdit";

/**
 * Calendars, events, occurrences and done marks.
 *
 * Invariants:
 * - Every write to an event row sets `gsync_dirty` = 1 so Google sync sends it.
 * - Writes that touch several rows (an override and its series' exclusion, a series split, a
 *   series with its overrides) run as one batch: either all rows change or none, so an edit never
 *   loses an occurrence or shows one twice.
 * - Expansion only runs over the requested window; candidates are narrowed by the indexed start
 *   columns first. Series given by the caller are narrowed the same way, by their start.
 */

export type { SeriesMode };

const HOUR_MS = 3_600_000;
const DAY_MS = 86_400_000;
const isoOf = (ms: number) => new Date(ms).toISOString();
const dayOf = (instant: string) => instant.slice(0, 10);

/**
 * A timed event without a rule that touches the window; binds the window's end, its start and
 * its start less an hour (an event without an end lasts one hour).
 */
const timedSingleInWindow =
  "start_utc < ? AND (end_utc > ? OR (end_utc IS NULL AND start_utc > ?))";

/**
 * An event without a rule that touches the window: timed ones by their instants, all-day ones by
 * their days. Binds `singlesParams`.
 */
const singleInWindow =
  `((start_date IS NULL AND ${timedSingleInWindow})` +
  " OR (start_date IS NOT NULL AND start_date <= ? AND COALESCE(end_date, start_date) >= ?))";

const singlesParams = (S: number, E: number): SqlValue[] => [
  isoOf(E),
  isoOf(S),
  isoOf(S - HOUR_MS),
  dayOf(isoOf(E)),
  dayOf(isoOf(S)),
];

/**
 * Which calendars' occurrences a read wants: the listed ones, the visible ones, every live
 * calendar ("live": hidden ones too), or none given — every event whatever its calendar.
 */
export type CalendarFilter = readonly string[] | "visible" | "live";

const noCalendars = (calendars: CalendarFilter | undefined) =>
  Array.isArray(calendars) && calendars.length === 0;

/** The condition on `calendar_id` for a filter; its values are added to `params`. */
function calendarClause(calendars: CalendarFilter | undefined, params: SqlValue[]): string {
  if (calendars === "visible") {
    return " AND calendar_id IN (SELECT id FROM calendars WHERE visible = 1 AND deleted_at IS NULL)";
  }
  if (calendars === "live") {
    return " AND calendar_id IN (SELECT id FROM calendars WHERE deleted_at IS NULL)";
  }
  if (calendars === undefined) return "";
  params.push(...calendars);
  return ` AND calendar_id IN (${calendars.map(() => "?").join(", ")})`;
}

/** A done set: one entry per (event id, occurrence key). */
export type DoneSet = ReadonlySet<string>;
const doneKey = (eventId: string, key: string) => `${eventId}\u0000${key}`;

export const isDone = (done: DoneSet, occurrence: Pick<Occurrence, "key" | "event">) =>
  done.has(doneKey(occurrence.event.id, occurrence.key));

export interface CalendarRepository {
  calendars(): Promise<Calendar[]>;
  ensureDefaultCalendar(): Promise<Calendar>;
  getEvent(id: string): Promise<CalendarEvent | null>;
  createEvent(values: EventValues): Promise<CalendarEvent>;
  /**
   * Occurrences in [start, end): of every calendar, of the listed ones, or of the visible ones
   * (read in the same statement, so a screen need not wait for the calendar list first).
   */
  occurrences(start: string, end: string, calendars?: CalendarFilter): Promise<Occurrence[]>;
  /** The live events with a rule, of the same calendars as `occurrences` takes, in creation order. */
  seriesEvents(calendars?: CalendarFilter): Promise<CalendarEvent[]>;
  /**
   * The same as `occurrences`, with the series given instead of read: a screen that reads one
   * window after another reads the series once (from `seriesEvents`, with the same calendars).
   * They may still be on their way: the window's own events are read meanwhile.
   */
  occurrencesWithSeries(
    series: readonly CalendarEvent[] | Promise<readonly CalendarEvent[]>,
    start: string,
    end: string,
    calendars?: CalendarFilter,
  ): Promise<Occurrence[]>;
  /** The timed occurrences in [start, end) of events with at least one reminder. */
  reminderOccurrences(start: string, end: string): Promise<Occurrence[]>;
  doneSet(start: string, end: string): Promise<DoneSet>;
  setDone(occurrence: Pick<Occurrence, "key" | "event">, done: boolean): Promise<void>;
  addExdate(event: Pick<CalendarEvent, "id">, key: string): Promise<void>;
  /**
   * Edits an occurrence, the series or its rest (see `planOccurrenceUpdate`); `done`, when given,
   * is the done mark the occurrence has afterwards, wherever the edit puts it.
   */
  updateOccurrence(
    occurrence: Occurrence,
    patch: EventPatch,
    mode?: SeriesMode,
    done?: boolean,
  ): Promise<void>;
  deleteOccurrence(occurrence: Occurrence, mode?: SeriesMode): Promise<void>;
  deleteSeries(event: Pick<CalendarEvent, "id">): Promise<void>;
  /** The live events of one calendar, overrides included, in creation order. */
  eventsOfCalendar(calendarId: string): Promise<CalendarEvent[]>;
  /** The live events of every calendar, hidden ones and overrides included, in creation order. */
  allEvents(): Promise<CalendarEvent[]>;
  /** Stores imported events in one batch: all of them or none. Answers how many. */
  importEvents(calendarId: string, imported: readonly ImportedEvent[]): Promise<number>;
}

/** Only the keys a patch really carries; `undefined` never overwrites a field. */
function definedOf(patch: EventPatch): EventPatch {
  return Object.fromEntries(Object.entries(patch).filter(([, v]) => v !== undefined)) as EventPatch;
}

export function createCalendarRepository(
  db: DbAdapter,
  clock: RepositoryClock = systemClock,
): CalendarRepository {
  const calendars = createTableRepository<Calendar>(
    db,
    { table: "calendars", columns: calendarColumns, fromRow: readCalendar },
    clock,
  );
  const events = createTableRepository<CalendarEvent>(
    db,
    { table: "calendar_events", columns: eventColumns, fromRow: readEvent },
    clock,
  );

  const insert = (values: Record<string, unknown>): Statement & { id: string } => {
    const id = clock.newId();
    const statement = buildInsertStatement(events.table, events.columns, values, id, clock.now());
    return { ...statement, id };
  };
  const update = (id: string, patch: Record<string, unknown>): Statement =>
    buildUpdateStatement(events.table, events.columns, patch, id, clock.now());
  const softDeleteStatement = (id: string): Statement => {
    const now = clock.now();
    return {
      sql: "UPDATE calendar_events SET deleted_at = ?, updated_at = ?, gsync_dirty = 1 WHERE id = ? AND deleted_at IS NULL",
      params: [now, now, id],
    };
  };
  const seriesDeleteStatement = (id: string): Statement => {
    const now = clock.now();
    return {
      sql:
        "UPDATE calendar_events SET deleted_at = ?, updated_at = ?, gsync_dirty = 1 " +
        "WHERE (id = ? OR recurring_parent_id = ?) AND deleted_at IS NULL",
      params: [now, now, id, id],
    };
  };
  const newEventValues = (values: EventValues | Record<string, unknown>) => ({
    ...values,
    exdates: JSON.stringify([]),
    recurring_parent_id: null,
    original_start: null,
    google_id: null,
    etag: null,
    gsync_dirty: 1,
  });

  async function requireEvent(id: string): Promise<CalendarEvent> {
    const event = await events.get(id);
    if (event === null) throw new Error(recordNotFound);
    return event;
  }

  /** The statement adding `key` to a freshly read event's exclusions. */
  async function exdateStatement(eventId: string, key: string): Promise<Statement | null> {
    const event = await events.get(eventId);
    if (event === null) return null;
    if (event.exdates.includes(key)) return null;
    return update(event.id, { exdates: JSON.stringify([...event.exdates, key]), gsync_dirty: 1 });
  }

  /** The statements of a planned edit; rows it creates get their ids here. */
  function statementsOf(steps: readonly EditStep[]): Statement[] {
    const created = clock.newId();
    const idOf = (id: string) => (id === newRow ? created : id);
    const rowValues = (values: Record<string, unknown>) => ({
      ...values,
      ...(Array.isArray(values.exdates) ? { exdates: JSON.stringify(values.exdates) } : {}),
      gsync_dirty: 1,
    });
    return steps.flatMap((step): Statement[] => {
      switch (step.kind) {
        case "insert":
          return [
            buildInsertStatement(
              events.table,
              events.columns,
              rowValues({ ...newEventValues({}), ...step.values }),
              created,
              clock.now(),
            ),
          ];
        case "update":
          return [update(step.id, rowValues(step.values))];
        case "softDelete":
          return [softDeleteStatement(step.id)];
        case "deleteSeries":
          return [seriesDeleteStatement(step.id)];
        case "moveDone":
          // A mark already at the target stays; the moved one goes either way.
          return [
            {
              sql: "UPDATE OR IGNORE event_done SET event_id = ?, occurrence_start = ? WHERE event_id = ? AND occurrence_start = ?",
              params: [idOf(step.toEvent), step.toKey, step.fromEvent, step.fromKey],
            },
            {
              sql: "DELETE FROM event_done WHERE event_id = ? AND occurrence_start = ?",
              params: [step.fromEvent, step.fromKey],
            },
          ];
        case "setDone":
          return [
            step.done
              ? {
                  sql: "INSERT OR IGNORE INTO event_done (event_id, occurrence_start, done_at) VALUES (?, ?, ?)",
                  params: [idOf(step.event), step.key, clock.now()],
                }
              : {
                  sql: "DELETE FROM event_done WHERE event_id = ? AND occurrence_start = ?",
                  params: [idOf(step.event), step.key],
                },
          ];
      }
    });
  }

  async function runAll(statements: readonly (Statement | null)[]) {
    const real = statements.filter((s): s is Statement => s !== null);
    if (real.length > 0) await db.batch(real);
  }

  const repository: CalendarRepository = {
    calendars: () => calendars.list(),

    async ensureDefaultCalendar() {
      const [first] = await calendars.list({ limit: 1 });
      if (first) return first;
      const now = clock.now();
      // OR IGNORE: two screens asking at once must not both fail on the fixed id.
      await db.execute(
        "INSERT OR IGNORE INTO calendars (id, name, color, source, visible, sync_enabled, created_at, updated_at) " +
          "VALUES (?, ?, ?, 'local', 1, 0, ?, ?)",
        [defaultCalendarId, defaultCalendarName, defaultCalendarColor, now, now],
      );
      const [created] = await calendars.list({ limit: 1 });
      if (!created) throw new Error(recordNotFound);
      return created;
    },

    getEvent: (id) => events.get(id),

    async createEvent(values) {
      const statement = insert(newEventValues(values));
      await db.execute(statement.sql, statement.params);
      return requireEvent(statement.id);
    },

    occurrences(start, end, calendars) {
      // The series are read beside the window's own events, and narrowed by their start.
      return repository.occurrencesWithSeries(
        repository.seriesEvents(calendars),
        start,
        end,
        calendars,
      );
    },

    async seriesEvents(calendars) {
      if (noCalendars(calendars)) return [];
      const params: SqlValue[] = [];
      const sql =
        "SELECT * FROM calendar_events WHERE deleted_at IS NULL AND rrule IS NOT NULL AND rrule <> ''" +
        calendarClause(calendars, params) +
        " ORDER BY created_at ASC";
      return (await db.query(sql, params)).map(readEvent);
    },

    async occurrencesWithSeries(series, start, end, calendars) {
      if (noCalendars(calendars)) return [];
      const S = Date.parse(start);
      const E = Date.parse(end);
      const params = singlesParams(S, E);
      const sql =
        "SELECT * FROM calendar_events WHERE deleted_at IS NULL AND (rrule IS NULL OR rrule = '')" +
        ` AND ${singleInWindow}` +
        calendarClause(calendars, params) +
        " ORDER BY created_at ASC";
      const [rows, allSeries] = await Promise.all([db.query(sql, params), series]);
      const singles = rows.map(readEvent);
      const lastDay = dayOf(isoOf(E + DAY_MS));
      const reaching = allSeries.filter((event) =>
        event.start_date !== null ? event.start_date <= lastDay : (event.start_utc ?? "") < end,
      );
      // Creation order, as one statement would give: occurrences starting together keep it.
      const events = [...reaching, ...singles].sort((a, b) =>
        a.created_at < b.created_at ? -1 : a.created_at > b.created_at ? 1 : 0,
      );
      return expandEvents(events, { start, end });
    },

    async reminderOccurrences(start, end) {
      const S = Date.parse(start);
      // All-day events and events without a reminder never notify, so they are not even read.
      const rows = await db.query(
        "SELECT * FROM calendar_events WHERE deleted_at IS NULL AND start_date IS NULL" +
          " AND reminders <> '[]' AND (" +
          "(rrule IS NOT NULL AND rrule <> '' AND start_utc < ?)" +
          ` OR ${timedSingleInWindow}) ORDER BY created_at ASC`,
        [end, end, start, isoOf(S - HOUR_MS)],
      );
      return expandEvents(rows.map(readEvent), { start, end });
    },

    async doneSet(start, end) {
      const rows = await db.query<{ event_id: string; occurrence_start: string }>(
        "SELECT event_id, occurrence_start FROM event_done WHERE occurrence_start >= ? AND occurrence_start < ?",
        [dayOf(start), end],
      );
      return new Set(rows.map((r) => doneKey(r.event_id, r.occurrence_start)));
    },

    async setDone(occurrence, done) {
      if (done) {
        await db.execute(
          "INSERT OR IGNORE INTO event_done (event_id, occurrence_start, done_at) VALUES (?, ?, ?)",
          [occurrence.event.id, occurrence.key, clock.now()],
        );
      } else {
        await db.execute("DELETE FROM event_done WHERE event_id = ? AND occurrence_start = ?", [
          occurrence.event.id,
          occurrence.key,
        ]);
      }
    },

    async addExdate(event, key) {
      await runAll([await exdateStatement(event.id, key)]);
    },

    async deleteSeries(event) {
      await db.execute(seriesDeleteStatement(event.id).sql, seriesDeleteStatement(event.id).params);
    },

    eventsOfCalendar: (calendarId) => events.list({ where: { calendar_id: calendarId } }),
    allEvents: () => events.list(),

    async importEvents(calendarId, imported) {
      const seriesIds = new Map<string, string>();
      const extraExdates = new Map<string, string[]>();
      const planned = imported.map((item) => {
        const id = clock.newId();
        if (item.recurrenceKey === null && !seriesIds.has(item.uid)) seriesIds.set(item.uid, id);
        return { item, id };
      });
      const rows = planned.map(({ item, id }) => {
        const parent = item.recurrenceKey !== null ? seriesIds.get(item.uid) : undefined;
        if (parent !== undefined && item.recurrenceKey !== null) {
          extraExdates.set(parent, [...(extraExdates.get(parent) ?? []), item.recurrenceKey]);
        }
        return { item, id, parent };
      });
      const statements = rows.map(({ item, id, parent }) => {
        const exdates = [...new Set([...item.exdates, ...(extraExdates.get(id) ?? [])])];
        const values = {
          calendar_id: calendarId,
          title: item.title,
          note: item.note,
          location: item.location,
          start_utc: item.start_utc,
          end_utc: item.end_utc,
          tz: item.tz,
          start_date: item.start_date,
          end_date: item.end_date,
          rrule: parent !== undefined ? null : item.rrule,
          exdates,
          recurring_parent_id: parent ?? null,
          original_start: parent !== undefined ? item.recurrenceKey : null,
          reminders: item.reminders,
          goal_id: null,
          goal_weight: 0,
          gsync_dirty: 1,
        };
        return buildInsertStatement(events.table, events.columns, values, id, clock.now());
      });
      if (statements.length > 0) await db.batch(statements);
      return statements.length;
    },

    async updateOccurrence(occurrence, rawPatch, mode = "all", done) {
      const patch = definedOf(rawPatch);
      const series = await requireEvent(occurrence.event.id);
      const [overrides, marks] = await Promise.all([
        db.query<{ id: string; original_start: string | null }>(
          "SELECT id, original_start FROM calendar_events WHERE recurring_parent_id = ? AND deleted_at IS NULL",
          [series.id],
        ),
        db.query<{ occurrence_start: string }>(
          "SELECT occurrence_start FROM event_done WHERE event_id = ?",
          [series.id],
        ),
      ]);
      const steps = planOccurrenceUpdate({
        series,
        occurrence,
        patch,
        mode,
        overrides,
        doneKeys: marks.map((m) => m.occurrence_start),
        ...(done === undefined ? {} : { done }),
      });
      await runAll(statementsOf(steps));
    },

    async deleteOccurrence(occurrence, mode = "all") {
      const series = await requireEvent(occurrence.event.id);
      const recurring = parseRule(series.rrule) !== null;
      if (!recurring || mode === "all") {
        const statements: (Statement | null)[] = [seriesDeleteStatement(series.id)];
        if (series.recurring_parent_id !== null && series.original_start !== null) {
          statements.push(await exdateStatement(series.recurring_parent_id, series.original_start));
        }
        await runAll(statements);
        return;
      }
      if (mode === "this") {
        await runAll([await exdateStatement(series.id, occurrence.key)]);
        return;
      }
      const { earlier } = splitRule(series, occurrence.key);
      await runAll([
        earlier === null
          ? softDeleteStatement(series.id)
          : update(series.id, { rrule: earlier, gsync_dirty: 1 }),
      ]);
    },
  };
  return repository;
}
