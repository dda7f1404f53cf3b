import { afterEach, beforeEach, expect, it } from "vitest";
import { createSettingsRepository } from "@data/settings/settingsRepository";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createCalendarReads } from "./calendarReads";
import { createCalendarRepository } from "./calendarRepository";

let db: TestDatabase;
beforeEach(async () => {
  db = await openMigratedDatabase();
});
afterEach(() => db.close());

it("lists a Berlin day's occurrences of visible calendars with done marks, and counts hidden ones in its statistics", async () => {
  const settings = createSettingsRepository(db.adapter);
  await settings.set("user.tz", "Europe/Berlin");
  await settings.set("calendar.day_overload_hours", 1);
  const repo = createCalendarRepository(db.adapter);
  const calendar = await repo.ensureDefaultCalendar();
  await db.adapter.execute(
    "INSERT INTO calendars (id, name, color, visible, created_at, updated_at) VALUES ('hidden', 'H', '#000000', 0, 'x', 'x')",
  );
  const base = {
    note: null,
    location: null,
    tz: "Europe/Berlin",
    start_date: null,
    end_date: null,
    rrule: null,
    reminders: [],
    goal_id: null,
    goal_weight: 0 as const,
  };
  await db.adapter.execute(
    "INSERT INTO goals (id, title, level, area, created_at, updated_at) VALUES ('g', 'Цель', 'month', 'career', 'x', 'x')",
  );
  await repo.createEvent({
    ...base,
    calendar_id: calendar.id,
    title: "Работа",
    start_utc: "2026-03-10T08:00:00.000Z",
    end_utc: "2026-03-10T10:00:00.000Z",
    goal_id: "g",
    goal_weight: 2,
  });
  await repo.createEvent({
    ...base,
    calendar_id: "hidden",
    title: "Скрыто",
    start_utc: "2026-03-10T12:00:00.000Z",
    end_utc: "2026-03-10T13:00:00.000Z",
  });
  await repo.createEvent({
    ...base,
    calendar_id: calendar.id,
    title: "Поздно",
    start_utc: "2026-03-10T23:30:00.000Z",
    end_utc: "2026-03-11T00:30:00.000Z",
  });
  const reads = createCalendarReads(db.adapter, settings);
  const day = await reads.occurrencesBetween(
    "2026-03-09T23:00:00.000Z",
    "2026-03-10T23:00:00.000Z",
  );
  expect(day.map((o) => [o.title, o.color, o.done])).toEqual([["Работа", "#4338ca", false]]);
  const busy = await reads.occurrencesBetween(
    "2026-03-09T23:00:00.000Z",
    "2026-03-10T23:00:00.000Z",
    "all",
  );
  expect(busy.map((o) => [o.title, o.hidden])).toEqual([
    ["Работа", false],
    ["Скрыто", true],
  ]);
  await reads.setDone(day[0]!, true);
  const stats = await reads.dayStatistics("2026-03-10");
  expect(stats).toMatchObject({ planned: 180, goal: 120, direct: 120, overload: 120 });
  expect(stats.done).toMatchObject({ planned: 120, goal: 120 });
});

it("counts a goal's week and month through its children, deleted ones included", async () => {
  const settings = createSettingsRepository(db.adapter);
  await settings.set("user.tz", "UTC");
  const repo = createCalendarRepository(db.adapter);
  const calendar = await repo.ensureDefaultCalendar();
  await db.adapter.execute(
    "INSERT INTO goals (id, parent_id, title, level, area, created_at, updated_at, deleted_at) VALUES " +
      "('year', NULL, 'Год', 'year', 'career', 'x', 'x', NULL), " +
      "('month', 'year', 'Месяц', 'month', 'career', 'x', 'x', 'gone')",
  );
  const event = (start: string, end: string, goal_id: string, rrule: string | null = null) =>
    repo.createEvent({
      calendar_id: calendar.id,
      title: "Работа",
      note: null,
      location: null,
      tz: "UTC",
      start_date: null,
      end_date: null,
      rrule,
      reminders: [],
      goal_id,
      goal_weight: 1,
      start_utc: start,
      end_utc: end,
    });
  // Wednesday 11 March 2026: this week Monday 9th to Sunday 15th; the month runs 1 March to 1 April.
  await event("2026-03-09T09:00:00.000Z", "2026-03-09T10:30:00.000Z", "month", "FREQ=WEEKLY");
  await event("2026-03-02T09:00:00.000Z", "2026-03-02T10:00:00.000Z", "year");
  // A hidden calendar's time still counts for its goal.
  await db.adapter.execute(
    "INSERT INTO calendars (id, name, visible, created_at, updated_at) VALUES ('hidden', 'H', 0, 'x', 'x')",
  );
  await repo.createEvent({
    calendar_id: "hidden",
    title: "Скрыто",
    note: null,
    location: null,
    tz: "UTC",
    start_date: null,
    end_date: null,
    rrule: null,
    reminders: [],
    goal_id: "year",
    goal_weight: 2,
    start_utc: "2026-03-10T12:00:00.000Z",
    end_utc: "2026-03-10T12:30:00.000Z",
  });
  const reads = createCalendarReads(db.adapter, settings);
  const now = new Date("2026-03-11T12:00:00.000Z");
  expect(await reads.goalPanelMinutes("year", now)).toEqual({
    week: 90 + 30,
    month: 4 * 90 + 60 + 30,
  });
  expect(await reads.goalPanelMinutes("month", now)).toEqual({ week: 90, month: 4 * 90 });
});
