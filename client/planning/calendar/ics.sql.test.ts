import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createCalendarRepository, type CalendarRepository } from "./calendarRepository";
import { IcsError, readIcs, writeIcs } from "./ics";
import type { EventValues } from "./model";

let db: TestDatabase;
let repo: CalendarRepository;
beforeEach(async () => {
  db = await openMigratedDatabase();
  repo = createCalendarRepository(db.adapter);
});
afterEach(() => db.close());

const window = { start: "2026-03-01T00:00:00.000Z", end: "2026-05-01T00:00:00.000Z" };
const base: Omit<EventValues, "calendar_id"> = {
  title: "",
  note: null,
  location: null,
  start_utc: null,
  end_utc: null,
  tz: "Europe/Berlin",
  start_date: null,
  end_date: null,
  rrule: null,
  reminders: [],
  goal_id: null,
  goal_weight: 0,
};
const seen = async (calendarId: string) =>
  (await repo.occurrences(window.start, window.end, [calendarId])).map((o) => [
    o.start,
    o.end,
    o.event.title,
    o.event.reminders,
    o.event.note,
  ]);

describe(".ics", () => {
  it("round-trips series across a daylight-saving change, exclusions, overrides and all-day events", async () => {
    const home = await repo.ensureDefaultCalendar();
    await db.adapter.execute(
      "INSERT INTO calendars (id, name, created_at, updated_at) VALUES ('second', 'Второй', 'z', 'z')",
    );
    await repo.createEvent({
      ...base,
      calendar_id: home.id,
      title:
        "Планёрка; важно, очень\nвторая строка и длинный текст, чтобы строка была свёрнута по 75 октетам",
      note: "Заметка",
      start_utc: "2026-03-23T08:00:00.000Z", // 09:00 in Berlin, winter time
      end_utc: "2026-03-23T09:00:00.000Z",
      rrule: "FREQ=WEEKLY;COUNT=5",
      reminders: [0, 10, 1440],
    });
    const [, second, third] = await repo.occurrences(window.start, window.end, [home.id]);
    await repo.deleteOccurrence(second!, "this");
    await repo.updateOccurrence(
      third!,
      {
        title: "Перенесено",
        start_utc: "2026-04-06T12:00:00.000Z",
        end_utc: "2026-04-06T13:00:00.000Z",
      },
      "this",
    );
    await repo.createEvent({
      ...base,
      calendar_id: home.id,
      title: "Отпуск",
      start_date: "2026-04-10",
      end_date: "2026-04-13",
      tz: null,
    });
    const text = writeIcs(await repo.eventsOfCalendar(home.id), "2026-03-01T00:00:00.000Z");
    expect(text.split("\r\n").every((line) => new TextEncoder().encode(line).length <= 75)).toBe(
      true,
    );
    expect(text).toContain("DTSTART;TZID=Europe/Berlin:20260323T090000");

    expect(await repo.importEvents("second", readIcs(text, "UTC"))).toBe(3);
    expect(await seen("second")).toEqual(await seen(home.id));
    // 09:00 on both sides of the change on 29 March.
    expect((await seen("second")).map(([start]) => start).slice(0, 2)).toEqual([
      "2026-03-23T08:00:00.000Z",
      "2026-04-06T12:00:00.000Z",
    ]);
  });

  it("reads another program's file: folded lines, escapes, DURATION, foreign zone names and unknown parts", () => {
    const file = [
      "BEGIN:VCALENDAR",
      "PRODID:-//Other//EN",
      "X-WR-CALNAME:Work",
      "BEGIN:VTIMEZONE",
      "TZID:W. Europe Standard Time",
      "END:VTIMEZONE",
      "BEGIN:VEVENT",
      "UID:a",
      'DTSTART;TZID="W. Europe Standard Time":20260310T090000',
      "DURATION:PT1H30M",
      "SUMMARY:Long sum",
      " mary\\, with comma",
      "X-CUSTOM;X-PARAM=1:ignored",
      "BEGIN:VALARM",
      "TRIGGER:-PT1H",
      "ACTION:DISPLAY",
      "END:VALARM",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:b",
      "DTSTART;VALUE=DATE:20260311",
      "SUMMARY:Day",
      "END:VEVENT",
      "END:VCALENDAR",
    ].join("\n");
    const [timed, allDay] = readIcs(file, "Europe/Moscow");
    expect(timed).toMatchObject({
      title: "Long summary, with comma",
      start_utc: "2026-03-10T06:00:00.000Z",
      end_utc: "2026-03-10T07:30:00.000Z",
      tz: "Europe/Moscow",
      reminders: [60],
    });
    expect(allDay).toMatchObject({ start_date: "2026-03-11", end_date: null, start_utc: null });
  });

  it.each([
    ["not a calendar", "hello"],
    ["an unclosed event", "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20260310T090000Z\nEND:VCALENDAR"],
    [
      "an event without a start",
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:x\nEND:VEVENT\nEND:VCALENDAR",
    ],
    [
      "a start that is no date",
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20260231T090000Z\nEND:VEVENT\nEND:VCALENDAR",
    ],
    [
      "an unreadable rule",
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20260310T090000Z\nRRULE:FREQ=OFTEN\nEND:VEVENT\nEND:VCALENDAR",
    ],
  ])("refuses %s", (_name, text) => {
    expect(() => readIcs(text, "UTC")).toThrow(IcsError);
  });
});
