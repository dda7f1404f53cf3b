import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createCalendarRepository, type CalendarRepository, isDone } from "./calendarRepository";
import type { EventValues, Occurrence } from "./model";

let db: TestDatabase;
let repo: CalendarRepository;
beforeEach(async () => {
  db = await openMigratedDatabase();
  repo = createCalendarRepository(db.adapter);
});
afterEach(() => db.close());

const march = { start: "2026-03-01T00:00:00.000Z", end: "2026-04-01T00:00:00.000Z" };
const occurrencesOf = () => repo.occurrences(march.start, march.end);
const starts = async () => (await occurrencesOf()).map((o) => [o.start, o.event.title]);

async function weekly(fields: Partial<EventValues> = {}) {
  const calendar = await repo.ensureDefaultCalendar();
  return repo.createEvent({
    calendar_id: calendar.id,
    title: "Планёрка",
    note: null,
    location: null,
    start_utc: "2026-03-02T09:00:00.000Z",
    end_utc: "2026-03-02T10:00:00.000Z",
    tz: "UTC",
    start_date: null,
    end_date: null,
    rrule: "FREQ=WEEKLY",
    reminders: [10],
    goal_id: null,
    goal_weight: 0,
    ...fields,
  });
}

const nth = async (index: number): Promise<Occurrence> => (await occurrencesOf())[index]!;

describe("calendars", () => {
  it("creates the default calendar once and returns the first live one after that", async () => {
    const [a, b] = await Promise.all([repo.ensureDefaultCalendar(), repo.ensureDefaultCalendar()]);
    expect([a.id, b.id, a.name, a.color, a.visible, a.sync_enabled]).toEqual([
      "def-cal-personal",
      "def-cal-personal",
      "Личный",
      "#4338ca",
      true,
      false,
    ]);
    expect(await repo.calendars()).toHaveLength(1);
  });
});

describe("series edits", () => {
  it("deletes one occurrence with 'this' and leaves the others", async () => {
    await weekly();
    await repo.deleteOccurrence(await nth(1), "this");
    expect((await starts()).map(([s]) => s!.slice(0, 10))).toEqual([
      "2026-03-02",
      "2026-03-16",
      "2026-03-23",
      "2026-03-30",
    ]);
    const [row] = await db.adapter.query("SELECT exdates, gsync_dirty FROM calendar_events");
    expect(row).toEqual({ exdates: '["2026-03-09T09:00:00.000Z"]', gsync_dirty: 1 });
  });

  it("keeps the replaced occurrence excluded after the override is deleted with 'all'", async () => {
    await weekly();
    await repo.updateOccurrence(
      await nth(1),
      {
        title: "Перенесено",
        start_utc: "2026-03-10T12:00:00.000Z",
        end_utc: "2026-03-10T13:00:00.000Z",
      },
      "this",
    );
    expect(await starts()).toContainEqual(["2026-03-10T12:00:00.000Z", "Перенесено"]);
    expect(await starts()).not.toContainEqual(["2026-03-09T09:00:00.000Z", "Планёрка"]);
    const override = (await occurrencesOf()).find(
      (o) => o.event.title === "Перенесено",
    ) as Occurrence;
    expect(override.event.original_start).toBe("2026-03-09T09:00:00.000Z");
    await repo.deleteOccurrence(override, "all");
    expect((await starts()).map(([s]) => s!.slice(0, 10))).toEqual([
      "2026-03-02",
      "2026-03-16",
      "2026-03-23",
      "2026-03-30",
    ]);
  });

  it("moves the whole series by the occurrence's shift with 'all', keeping its overrides", async () => {
    await weekly();
    await repo.updateOccurrence(await nth(0), { title: "Своё" }, "this");
    await repo.updateOccurrence(
      await nth(2),
      {
        start_utc: "2026-03-17T14:00:00.000Z",
        end_utc: "2026-03-17T14:30:00.000Z",
        title: "Планёрка 2",
      },
      "all",
    );
    expect(await starts()).toEqual([
      ["2026-03-02T09:00:00.000Z", "Своё"],
      ["2026-03-10T14:00:00.000Z", "Планёрка 2"],
      ["2026-03-17T14:00:00.000Z", "Планёрка 2"],
      ["2026-03-24T14:00:00.000Z", "Планёрка 2"],
      ["2026-03-31T14:00:00.000Z", "Планёрка 2"],
    ]);
    const [series] = await db.adapter.query(
      "SELECT end_utc FROM calendar_events WHERE rrule IS NOT NULL",
    );
    expect(series!.end_utc).toBe("2026-03-03T14:30:00.000Z");
  });

  it("splits a COUNT series with 'following' without losing or doubling an occurrence", async () => {
    await weekly({ rrule: "FREQ=DAILY;COUNT=10" });
    const before = (await starts()).map(([s]) => s);
    await repo.updateOccurrence(await nth(3), { title: "Новое" }, "following");
    const after = await starts();
    expect(after.map(([s]) => s)).toEqual(before);
    expect(after.map(([, t]) => t)).toEqual([
      ...Array(3).fill("Планёрка"),
      ...Array(7).fill("Новое"),
    ]);
    const rules = await db.adapter.query("SELECT rrule FROM calendar_events ORDER BY created_at");
    expect(rules.map((r) => r.rrule)).toEqual(["FREQ=DAILY;COUNT=3", "FREQ=DAILY;COUNT=7"]);
  });

  it("deletes 'following' from the first occurrence by deleting the series", async () => {
    await weekly();
    await repo.deleteOccurrence(await nth(2), "following");
    expect((await starts()).map(([s]) => s!.slice(0, 10))).toEqual(["2026-03-02", "2026-03-09"]);
    await repo.deleteOccurrence(await nth(0), "following");
    expect(await starts()).toEqual([]);
  });
});

describe("reads", () => {
  it("finds an event without an end that started in the hour before the window, and filters by calendar", async () => {
    const event = await weekly({
      rrule: null,
      start_utc: "2026-02-28T23:30:00.000Z",
      end_utc: null,
    });
    expect((await occurrencesOf()).map((o) => o.end)).toEqual(["2026-03-01T00:30:00.000Z"]);
    expect(await repo.occurrences(march.start, march.end, ["other"])).toEqual([]);
    expect(await repo.occurrences(march.start, march.end, [event.calendar_id])).toHaveLength(1);
  });

  it("reads only the visible calendars' events when asked for them", async () => {
    const event = await weekly({ rrule: null });
    expect(await repo.occurrences(march.start, march.end, "visible")).toHaveLength(1);
    await db.adapter.execute("UPDATE calendars SET visible = 0 WHERE id = ?", [event.calendar_id]);
    expect(await repo.occurrences(march.start, march.end, "visible")).toEqual([]);
  });

  it("lists every live event for the search, of hidden calendars too", async () => {
    const hidden = await weekly({ rrule: null, title: "Zahnarzt" });
    const gone = await weekly({ title: "Gelöscht" });
    await repo.deleteSeries(gone);
    await db.adapter.execute("UPDATE calendars SET visible = 0 WHERE id = ?", [hidden.calendar_id]);
    expect((await repo.allEvents()).map((e) => e.title)).toEqual(["Zahnarzt"]);
  });

  it("gives the same occurrences from series read once as from one read per window", async () => {
    const seriesEvent = await weekly({ tz: "Europe/Berlin" });
    await weekly({
      title: "Отпуск",
      start_utc: null,
      end_utc: null,
      start_date: "2026-03-06",
      end_date: "2026-03-09",
      rrule: "FREQ=MONTHLY",
    });
    await weekly({
      title: "Бег",
      rrule: null,
      start_utc: "2026-03-10T06:00:00.000Z",
      end_utc: null,
    });
    await weekly({
      title: "Ярмарка",
      rrule: null,
      start_utc: null,
      end_utc: null,
      start_date: "2026-03-31",
      end_date: "2026-04-02",
    });
    await weekly({ title: "Не правило", rrule: "X=1", start_utc: "2026-03-20T12:00:00.000Z" });
    await weekly({
      title: "Позже",
      start_utc: "2026-05-04T09:00:00.000Z",
      end_utc: "2026-05-04T10:00:00.000Z",
    });
    await repo.updateOccurrence((await nth(2))!, { title: "Перенесена" }, "this");
    // A hidden calendar's series is neither read nor shown.
    await db.adapter.execute(
      "INSERT INTO calendars (id, name, visible, created_at, updated_at) VALUES ('hidden', 'Скрытый', 0, ?, ?)",
      [march.start, march.start],
    );
    await repo.createEvent({ ...seriesEvent, calendar_id: "hidden", title: "Скрытый" });
    const series = await repo.seriesEvents("visible");
    for (const [start, end] of [
      [march.start, march.end],
      ["2026-03-08T23:00:00.000Z", "2026-03-15T23:00:00.000Z"],
      ["2026-03-31T22:00:00.000Z", "2026-04-01T22:00:00.000Z"],
      ["2026-05-01T00:00:00.000Z", "2026-06-01T00:00:00.000Z"],
    ] as const) {
      const shown = (list: Occurrence[]) => list.map((o) => `${o.start} ${o.event.title}`);
      expect(shown(await repo.occurrencesWithSeries(series, start, end, "visible"))).toEqual(
        shown(await repo.occurrences(start, end, "visible")),
      );
    }
    expect(series.map((e) => e.title)).toEqual(["Планёрка", "Отпуск", "Не правило", "Позже"]);
  });

  it("gives the reminder pass only timed occurrences of events with a reminder", async () => {
    await weekly({ title: "series" });
    await weekly({ title: "single", rrule: null, start_utc: "2026-03-03T12:00:00.000Z" });
    await weekly({
      title: "no end",
      rrule: null,
      start_utc: "2026-03-01T23:30:00.000Z",
      end_utc: null,
    });
    await weekly({ title: "silent", rrule: null, reminders: [] });
    await weekly({
      title: "all day",
      rrule: null,
      start_utc: null,
      end_utc: null,
      tz: null,
      start_date: "2026-03-02",
      end_date: "2026-03-03",
    });
    const day = { start: "2026-03-02T00:00:00.000Z", end: "2026-03-04T00:00:00.000Z" };
    const read = await repo.reminderOccurrences(day.start, day.end);
    expect(read.map((o) => [o.event.title, o.start])).toEqual([
      ["no end", "2026-03-01T23:30:00.000Z"],
      ["series", "2026-03-02T09:00:00.000Z"],
      ["single", "2026-03-03T12:00:00.000Z"],
    ]);
  });

  it("marks and unmarks one occurrence as done", async () => {
    await weekly();
    const second = await nth(1);
    await repo.setDone(second, true);
    await repo.setDone(second, true);
    let done = await repo.doneSet(march.start, march.end);
    expect((await occurrencesOf()).map((o) => isDone(done, o))).toEqual([
      false,
      true,
      false,
      false,
      false,
    ]);
    await repo.setDone(second, false);
    done = await repo.doneSet(march.start, march.end);
    expect(done.size).toBe(0);
  });
});

describe("all-day series", () => {
  it("moves the whole series by the days an occurrence moved with 'all', and keeps it for other edits", async () => {
    const calendar = await repo.ensureDefaultCalendar();
    await repo.createEvent({
      calendar_id: calendar.id,
      title: "Дежурство",
      note: null,
      location: null,
      start_utc: null,
      end_utc: null,
      tz: null,
      start_date: "2026-03-02",
      end_date: "2026-03-04",
      rrule: "FREQ=WEEKLY;COUNT=3",
      reminders: [],
      goal_id: null,
      goal_weight: 0,
    });
    const second = await nth(1);
    await repo.updateOccurrence(
      second,
      { title: "Дежурство!", start_date: "2026-03-09", end_date: "2026-03-11" },
      "all",
    );
    await repo.updateOccurrence(
      await nth(1),
      { start_date: "2026-03-11", end_date: "2026-03-13" },
      "all",
    );
    expect((await occurrencesOf()).map((o) => [o.startDate, o.endDate, o.event.title])).toEqual([
      ["2026-03-04", "2026-03-06", "Дежурство!"],
      ["2026-03-11", "2026-03-13", "Дежурство!"],
      ["2026-03-18", "2026-03-20", "Дежурство!"],
    ]);
  });
});

describe("dense and endless series begun in 1970", () => {
  const week = { start: "2026-03-02T00:00:00.000Z", end: "2026-03-09T00:00:00.000Z" };
  const hoursSince1970 = (instant: string) => Date.parse(instant) / 3_600_000;

  it("reads a week of every stored rule, dense ones capped, without walking from 1970", async () => {
    const rules = [
      "FREQ=SECONDLY",
      "FREQ=MINUTELY;COUNT=1000000000",
      "FREQ=HOURLY",
      "FREQ=HOURLY;COUNT=1000000000",
      `FREQ=DAILY;BYHOUR=${[...Array(24).keys()].join(",")};BYMINUTE=0,15,30,45;COUNT=1000000000`,
    ];
    for (const rrule of rules) {
      await weekly({
        title: rrule,
        start_utc: "1970-01-01T00:00:00.000Z",
        end_utc: "1970-01-01T00:10:00.000Z",
        rrule,
      });
    }
    const found = await repo.occurrences(week.start, week.end);
    const counts = rules.map((rule) => found.filter((o) => o.event.title === rule).length);
    // Hourly: 168 in the week; the others are capped at 500 occurrences per window.
    expect(counts).toEqual([500, 500, 168, 168, 500]);
  });

  it("splits a series with a huge COUNT by arithmetic, not by a walk", async () => {
    await weekly({
      start_utc: "1970-01-01T00:00:00.000Z",
      end_utc: "1970-01-01T00:30:00.000Z",
      rrule: "FREQ=HOURLY;COUNT=1000000000",
    });
    const [at] = await repo.occurrences("2026-03-02T12:00:00.000Z", "2026-03-02T13:00:00.000Z");
    await repo.updateOccurrence(at!, { title: "Дальше" }, "following");
    const rules = await db.adapter.query(
      "SELECT rrule FROM calendar_events WHERE deleted_at IS NULL ORDER BY created_at",
    );
    const before = hoursSince1970("2026-03-02T12:00:00.000Z");
    expect(rules.map((r) => r.rrule)).toEqual([
      `FREQ=HOURLY;COUNT=${before}`,
      `FREQ=HOURLY;COUNT=${1_000_000_000 - before}`,
    ]);
  });
});
