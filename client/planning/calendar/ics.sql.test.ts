import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createCalendarRepository, type CalendarRepository } from "./calendarRepository";
import { IcsError, IcsTooDenseError, readIcs, writeIcs } from "./ics";
import { expandEvent } from "./expansion";
import { testEvent } from "./testEvents";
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
      start_utc: "2026-03-10T08:00:00.000Z",
      end_utc: "2026-03-10T09:30:00.000Z",
      tz: "Europe/Berlin",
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

  it.each([
    ["a DURATION no date can hold", "DTSTART:20260310T090000Z\nDURATION:P99999999W"],
    ["an all-day DURATION no date can hold", "DTSTART;VALUE=DATE:20260310\nDURATION:P99999999W"],
  ])("refuses %s as an unreadable file", (_name, body) => {
    const text = `BEGIN:VCALENDAR\nBEGIN:VEVENT\n${body}\nEND:VEVENT\nEND:VCALENDAR`;
    expect(() => readIcs(text, "UTC")).toThrow(IcsError);
  });

  it.each([
    ["FREQ=SECONDLY", 86_400],
    ["FREQ=MINUTELY;INTERVAL=5", 288],
    ["FREQ=DAILY;BYHOUR=8,9,10,11,12;BYMINUTE=0,10,20,30,40,50", 30],
    ["FREQ=HOURLY;BYMINUTE=0,5,10,15,20,25,30,35,40,45,50,55", 288],
  ])("refuses %s when it repeats more than 96 times a day", (rule, perDay) => {
    const text = `BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Тик\nDTSTART:19700101T000000Z\nRRULE:${rule}\nEND:VEVENT\nEND:VCALENDAR`;
    if (perDay <= 96) {
      expect(readIcs(text, "UTC")).toHaveLength(1);
      return;
    }
    expect(() => readIcs(text, "UTC")).toThrow(IcsTooDenseError);
    try {
      readIcs(text, "UTC");
    } catch (failure) {
      expect(failure).toMatchObject({ title: "Тик", perDay });
    }
  });
});

describe(".ics zones and the end of a series", () => {
  const one = (lines: string[], prelude: string[] = []) =>
    [
      "BEGIN:VCALENDAR",
      ...prelude,
      "BEGIN:VEVENT",
      "UID:x",
      ...lines,
      "END:VEVENT",
      "END:VCALENDAR",
    ].join("\r\n");
  const startsOf = (text: string, from: string, to: string, zone = "Europe/Moscow") => {
    const [event] = readIcs(text, zone);
    return expandEvent(testEvent({ ...event, id: "x", goal_id: null }), {
      start: from,
      end: to,
    }).map((o) => o.start);
  };

  it("ends a series at an UNTIL instant, including an occurrence exactly at it", () => {
    // Kathmandu is 5:45 ahead of UTC: 09:00 there is 03:15Z.
    const kathmandu = one([
      "DTSTART;TZID=Asia/Kathmandu:20260302T090000",
      "RRULE:FREQ=DAILY;UNTIL=20260305T031500Z",
    ]);
    expect(startsOf(kathmandu, "2026-03-01T00:00:00.000Z", "2026-03-10T00:00:00.000Z")).toEqual([
      "2026-03-02T03:15:00.000Z",
      "2026-03-03T03:15:00.000Z",
      "2026-03-04T03:15:00.000Z",
      "2026-03-05T03:15:00.000Z",
    ]);
    // The standard's "every 3 hours from 09:00 until 17:00Z" in New York (EDT, 13:00 local).
    const everyThreeHours = one([
      "DTSTART;TZID=America/New_York:19970902T090000",
      "RRULE:FREQ=HOURLY;INTERVAL=3;UNTIL=19970902T170000Z",
    ]);
    expect(
      startsOf(everyThreeHours, "1997-09-02T00:00:00.000Z", "1997-09-03T00:00:00.000Z"),
    ).toEqual(["1997-09-02T13:00:00.000Z", "1997-09-02T16:00:00.000Z"]);
  });

  it("reads Windows zone names and zones the file defines itself", () => {
    const windows = readIcs(
      one([
        "DTSTART;TZID=Pacific Standard Time:20260710T090000",
        "DTEND;TZID=Pacific Standard Time:20260710T100000",
      ]),
      "Europe/Moscow",
    );
    expect(windows[0]).toMatchObject({
      tz: "America/Los_Angeles",
      start_utc: "2026-07-10T16:00:00.000Z",
    });
    // A zone known only by the file's own definition: one hour ahead of UTC in winter, two
    // from the last Sunday of March to the last Sunday of October.
    const definition = [
      "BEGIN:VTIMEZONE",
      "TZID:Office time",
      "BEGIN:STANDARD",
      "DTSTART:19701025T030000",
      "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU",
      "TZOFFSETFROM:+0200",
      "TZOFFSETTO:+0100",
      "END:STANDARD",
      "BEGIN:DAYLIGHT",
      "DTSTART:19700329T020000",
      "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU",
      "TZOFFSETFROM:+0100",
      "TZOFFSETTO:+0200",
      "END:DAYLIGHT",
      "END:VTIMEZONE",
    ];
    const [office] = readIcs(
      one(["DTSTART;TZID=Office time:20260710T090000", "RRULE:FREQ=WEEKLY;COUNT=30"], definition),
      "Europe/Moscow",
    );
    expect(office?.start_utc).toBe("2026-07-10T07:00:00.000Z");
    const winter = startsOf(
      one(["DTSTART;TZID=Office time:20260710T090000", "RRULE:FREQ=WEEKLY;COUNT=30"], definition),
      "2026-12-01T00:00:00.000Z",
      "2026-12-08T00:00:00.000Z",
    );
    expect(winter).toEqual(["2026-12-04T08:00:00.000Z"]);
    // The user's own zone is preferred when it agrees.
    expect(
      readIcs(one(["DTSTART;TZID=Office time:20260710T090000"], definition), "Europe/Warsaw")[0]
        ?.tz,
    ).toBe("Europe/Warsaw");
  });

  it("writes a VTIMEZONE for every TZID, and an UNTIL another program reads as the same end", async () => {
    const home = await repo.ensureDefaultCalendar();
    await repo.createEvent({
      ...base,
      calendar_id: home.id,
      title: "Kathmandu",
      tz: "Asia/Kathmandu",
      start_utc: "2026-03-02T03:15:00.000Z",
      end_utc: "2026-03-02T04:15:00.000Z",
      rrule: "FREQ=DAILY;UNTIL=20260305T090000Z", // stored on the zone's wall clock
    });
    await repo.createEvent({
      ...base,
      calendar_id: home.id,
      title: "Berlin",
      start_utc: "2026-03-23T08:00:00.000Z",
      end_utc: "2026-03-23T09:00:00.000Z",
      rrule: "FREQ=WEEKLY;UNTIL=20260413T235959Z",
    });
    const text = writeIcs(await repo.eventsOfCalendar(home.id), "2026-03-01T00:00:00.000Z");
    const lines = text.split("\r\n");
    const defined = lines.filter((l) => l.startsWith("TZID:")).sort();
    const used = [...new Set(lines.flatMap((l) => /;TZID=([^:;]+)/.exec(l)?.[1] ?? []))].sort();
    expect(defined).toEqual(used.map((zone) => `TZID:${zone}`));
    expect(used).toEqual(["Asia/Kathmandu", "Europe/Berlin"]);
    expect(lines).toContain("RRULE:FREQ=DAILY;UNTIL=20260305T031500Z");
    expect(lines).toContain("RRULE:FREQ=WEEKLY;UNTIL=20260413T215959Z");
    // Berlin's definition gives the summer offset from the last Sunday of March.
    expect(lines).toContain("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU");
    // Read back, the same occurrences.
    const before = await seen(home.id);
    const other = await db.adapter.execute(
      "INSERT INTO calendars (id, name, created_at, updated_at) VALUES ('back', 'Back', 'z', 'z')",
    );
    void other;
    await repo.importEvents("back", readIcs(text, "UTC"));
    expect(await seen("back")).toEqual(before);
  });
});
