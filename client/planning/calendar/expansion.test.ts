import { describe, expect, it, vi } from "vitest";
import { instantOfWallTime, wallTimeOf } from "@data/zonedTime";
import { RRule } from "rrule";
import { expandEvent, expandEvents } from "./expansion";
import { floatingOfInstant, instantOfFloating, parseRule } from "./recurrence";
import { testEvent } from "./testEvents";

const utcWindow = (from: string, to: string) => ({
  start: `${from}T00:00:00.000Z`,
  end: `${to}T00:00:00.000Z`,
});
const startsOf = (rule: string, start: string, from: string, to: string, tz = "UTC") =>
  expandEvent(
    testEvent({ start_utc: start, end_utc: null, tz, rrule: rule }),
    utcWindow(from, to),
  ).map((o) => o.start);

describe("rule expansion on the floating wall clock", () => {
  it.each([
    {
      name: "BYMONTHDAY=31 skips the shorter months",
      rule: "FREQ=MONTHLY;BYMONTHDAY=31",
      start: "2026-01-31T09:00:00.000Z",
      window: ["2026-01-01", "2026-08-01"],
      days: ["2026-01-31", "2026-03-31", "2026-05-31", "2026-07-31"],
    },
    {
      name: "BYDAY=-1FR is the last Friday",
      rule: "FREQ=MONTHLY;BYDAY=-1FR",
      start: "2026-01-30T09:00:00.000Z",
      window: ["2026-01-01", "2026-04-01"],
      days: ["2026-01-30", "2026-02-27", "2026-03-27"],
    },
    {
      name: "BYSETPOS picks the last weekday of the month",
      rule: "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
      start: "2026-01-30T09:00:00.000Z",
      window: ["2026-01-01", "2026-06-01"],
      days: ["2026-01-30", "2026-02-27", "2026-03-31", "2026-04-30", "2026-05-29"],
    },
    {
      name: "a negative BYSETPOS beyond the set yields nothing before the start",
      rule: "FREQ=MONTHLY;BYDAY=MO;BYSETPOS=-6",
      start: "2026-01-05T09:00:00.000Z",
      window: ["2025-12-01", "2026-04-01"],
      days: [],
    },
    {
      name: "INTERVAL=2 with WKST=SU counts weeks from Sunday",
      rule: "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SU;WKST=SU",
      start: "2026-01-06T09:00:00.000Z",
      window: ["2026-01-01", "2026-02-01"],
      days: ["2026-01-06", "2026-01-18", "2026-01-20"],
    },
    {
      name: "INTERVAL=2 with WKST=MO pairs the weeks differently",
      rule: "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SU;WKST=MO",
      start: "2026-01-06T09:00:00.000Z",
      window: ["2026-01-01", "2026-02-01"],
      days: ["2026-01-06", "2026-01-11", "2026-01-20", "2026-01-25"],
    },
    {
      name: "COUNT stops the series",
      rule: "FREQ=DAILY;COUNT=3",
      start: "2026-03-01T09:00:00.000Z",
      window: ["2026-02-01", "2026-04-01"],
      days: ["2026-03-01", "2026-03-02", "2026-03-03"],
    },
    {
      name: "a date-only UNTIL includes its whole day",
      rule: "FREQ=DAILY;UNTIL=20260303",
      start: "2026-03-01T09:00:00.000Z",
      window: ["2026-02-01", "2026-04-01"],
      days: ["2026-03-01", "2026-03-02", "2026-03-03"],
    },
    {
      name: "an unknown part is ignored",
      rule: "RRULE:FREQ=DAILY;COUNT=2;X-NAME=abc",
      start: "2026-03-01T09:00:00.000Z",
      window: ["2026-02-01", "2026-04-01"],
      days: ["2026-03-01", "2026-03-02"],
    },
  ])("$name", ({ rule, start, window, days }) => {
    expect(startsOf(rule, start, window[0]!, window[1]!).map((s) => s.slice(0, 10))).toEqual(days);
  });

  it("reads an unreadable rule as a single event", () => {
    expect(
      startsOf("FREQ=SOMETIMES", "2026-03-01T09:00:00.000Z", "2026-02-01", "2026-04-01"),
    ).toEqual(["2026-03-01T09:00:00.000Z"]);
  });

  it("caps a sub-daily rule", () => {
    const many = startsOf("FREQ=MINUTELY", "2026-03-01T00:00:00.000Z", "2026-03-01", "2026-03-08");
    expect(many.length).toBe(500);
  });
});

describe("timed series across daylight-saving changes", () => {
  it.each([
    { zone: "Europe/Berlin", rule: "FREQ=DAILY", from: "2026-03-27", to: "2026-03-31", count: 4 },
    { zone: "Europe/Berlin", rule: "FREQ=WEEKLY", from: "2026-10-19", to: "2026-11-03", count: 3 },
    {
      zone: "America/New_York",
      rule: "FREQ=DAILY",
      from: "2026-03-06",
      to: "2026-03-10",
      count: 4,
    },
    {
      zone: "America/New_York",
      rule: "FREQ=WEEKLY",
      from: "2026-10-26",
      to: "2026-11-10",
      count: 3,
    },
    {
      zone: "Australia/Lord_Howe",
      rule: "FREQ=DAILY",
      from: "2026-04-03",
      to: "2026-04-07",
      count: 4,
    },
    {
      zone: "Australia/Lord_Howe",
      rule: "FREQ=WEEKLY",
      from: "2026-09-28",
      to: "2026-10-13",
      count: 3,
    },
  ])("$rule at 09:00 in $zone stays at 09:00", ({ zone, rule, from, to, count }) => {
    const start = instantOfWallTime(from, "09:00", zone);
    const event = testEvent({ start_utc: start, tz: zone, rrule: rule });
    const window = {
      start: instantOfWallTime(from, "00:00", zone),
      end: instantOfWallTime(to, "00:00", zone),
    };
    const occurrences = expandEvent(event, window);
    expect(occurrences).toHaveLength(count);
    expect(new Set(occurrences.map((o) => wallTimeOf(o.start, zone).time))).toEqual(
      new Set(["09:00"]),
    );
    // The offset changed inside the window (by half an hour on Lord Howe), the stored start did not.
    expect(new Set(occurrences.map((o) => o.start.slice(11, 16))).size).toBe(2);
    expect(event.start_utc).toBe(start);
  });

  it("moves a time in the spring gap forward and takes the earlier of a repeated time", () => {
    const zone = "Europe/Berlin";
    const start = instantOfWallTime("2026-03-28", "02:30", zone);
    const event = testEvent({ start_utc: start, tz: zone, rrule: "FREQ=DAILY;COUNT=2" });
    const [, gap] = expandEvent(event, utcWindow("2026-03-27", "2026-03-31"));
    expect(gap!.start).toBe("2026-03-29T01:30:00.000Z"); // 03:30 CEST
    const fold = testEvent({
      start_utc: instantOfWallTime("2026-10-24", "02:30", zone),
      tz: zone,
      rrule: "FREQ=DAILY;COUNT=2",
    });
    expect(expandEvent(fold, utcWindow("2026-10-23", "2026-10-27"))[1]!.start).toBe(
      "2026-10-25T00:30:00.000Z", // 02:30 CEST, the first of the two
    );
  });
});

describe("single events, all-day events and exclusions", () => {
  it("gives an event without an end one hour, and keeps one overlapping the window edge", () => {
    const [o] = expandEvent(
      testEvent({ start_utc: "2026-03-01T23:30:00.000Z" }),
      utcWindow("2026-03-02", "2026-03-03"),
    );
    expect([o!.start, o!.end, o!.key, o!.recurring]).toEqual([
      "2026-03-01T23:30:00.000Z",
      "2026-03-02T00:30:00.000Z",
      "2026-03-01T23:30:00.000Z",
      false,
    ]);
    expect(
      expandEvent(
        testEvent({ start_utc: "2026-03-01T22:00:00.000Z" }),
        utcWindow("2026-03-02", "2026-03-03"),
      ),
    ).toEqual([]);
  });

  it("shows an all-day event from the 3rd to the 5th in every zone's window of those days", () => {
    const event = testEvent({ start_date: "2026-03-03", end_date: "2026-03-06" });
    for (const zone of ["Pacific/Kiritimati", "UTC", "Pacific/Pago_Pago"]) {
      for (const day of ["2026-03-03", "2026-03-05"]) {
        const window = {
          start: instantOfWallTime(day, "00:00", zone),
          end: instantOfWallTime(day, "23:59", zone),
        };
        const [o] = expandEvent(event, window);
        expect([o!.startDate, o!.endDate, o!.key]).toEqual([
          "2026-03-03",
          "2026-03-06",
          "2026-03-03",
        ]);
      }
    }
    expect(expandEvent(event, utcWindow("2026-03-08", "2026-03-09"))).toEqual([]);
  });

  it("repeats all-day events on calendar days and skips excluded keys", () => {
    const weekly = testEvent({
      start_date: "2026-03-02",
      end_date: "2026-03-04",
      rrule: "FREQ=WEEKLY",
      exdates: ["2026-03-09"],
    });
    const occurrences = expandEvent(weekly, utcWindow("2026-03-01", "2026-03-24"));
    expect(occurrences.map((o) => [o.startDate, o.endDate])).toEqual([
      ["2026-03-02", "2026-03-04"],
      ["2026-03-16", "2026-03-18"],
      ["2026-03-23", "2026-03-25"],
    ]);
  });

  it("skips excluded timed keys and deleted events, and sorts across events", () => {
    const weekly = testEvent({
      id: "a",
      start_utc: "2026-03-02T09:00:00.000Z",
      rrule: "FREQ=WEEKLY",
      exdates: ["2026-03-09T09:00:00.000Z"],
    });
    const single = testEvent({ id: "b", start_utc: "2026-03-10T08:00:00.000Z" });
    const gone = testEvent({ id: "c", start_utc: "2026-03-03T08:00:00.000Z", deleted_at: "x" });
    expect(
      expandEvents([weekly, single, gone], utcWindow("2026-03-01", "2026-03-17")).map((o) => [
        o.event.id,
        o.key,
      ]),
    ).toEqual([
      ["a", "2026-03-02T09:00:00.000Z"],
      ["b", "2026-03-10T08:00:00.000Z"],
      ["a", "2026-03-16T09:00:00.000Z"],
    ]);
  });
});

describe("series begun long before the window", () => {
  it.each([
    ["FREQ=DAILY;INTERVAL=3", "2016-01-04"],
    ["FREQ=WEEKLY;INTERVAL=2;WKST=SU", "2016-01-05"],
    ["FREQ=WEEKLY", "2016-01-31"],
    ["FREQ=MONTHLY", "2016-01-31"],
    ["FREQ=MONTHLY;BYDAY=-1FR", "2016-01-29"],
    ["FREQ=YEARLY", "2016-03-15"],
    ["FREQ=YEARLY;BYMONTH=3", "2016-01-15"],
  ])("%s from %s yields in a later window what a walk from its start yields", (rule, first) => {
    const zone = "Europe/Berlin";
    const event = testEvent({
      start_utc: instantOfWallTime(first, "09:30", zone),
      tz: zone,
      rrule: rule,
    });
    const window = { start: "2026-02-20T00:00:00.000Z", end: "2026-04-10T00:00:00.000Z" };
    // The reference walks rrule from the real start, with no shortcut and no cap.
    const options = parseRule(rule)!;
    const dtstart = floatingOfInstant(Date.parse(event.start_utc!), zone);
    const walked = new RRule({ ...options, dtstart, tzid: null })
      .between(new Date("2026-02-01T00:00:00Z"), new Date("2026-04-11T00:00:00Z"), true)
      .map((floating) => new Date(instantOfFloating(floating, zone)).toISOString())
      .filter((start) => start >= window.start && start < window.end)
      .map((start) => ({ start }));
    expect(walked.length).toBeGreaterThan(0);
    expect(expandEvent(event, window).map((o) => o.start)).toEqual(walked.map((o) => o.start));
  });
});

describe("dense rules and huge counts begun in 1970", () => {
  const week = { start: "2026-03-02T00:00:00.000Z", end: "2026-03-09T00:00:00.000Z" };
  const epoch = Date.parse("1970-01-01T00:00:00.000Z");
  const HOUR = 3_600_000;
  const MINUTE = 60_000;
  const hoursToNoon = (Date.parse("2026-03-04T12:00:00.000Z") - epoch) / HOUR;
  /** Every start at `epoch + k × step` (k < count) whose hour-long occurrence touches the week. */
  const exact = (step: number, count = Number.POSITIVE_INFINITY, keep = (_ms: number) => true) => {
    const starts: string[] = [];
    const S = Date.parse(week.start);
    const E = Date.parse(week.end);
    for (let k = Math.max(0, Math.floor((S - HOUR - epoch) / step)); epoch + k * step < E; k++) {
      const at = epoch + k * step;
      if (k < count && at + HOUR > S && keep(at)) starts.push(new Date(at).toISOString());
    }
    return starts;
  };
  const hourOf = (ms: number) => new Date(ms).getUTCHours();
  const all = (n: number) => Array.from({ length: n }, (_, i) => i).join(",");

  it.each([
    { rule: "FREQ=HOURLY", expected: exact(HOUR) },
    { rule: "FREQ=HOURLY;COUNT=1000000000", expected: exact(HOUR) },
    { rule: "FREQ=HOURLY;INTERVAL=7;COUNT=1000000000", expected: exact(7 * HOUR) },
    { rule: `FREQ=HOURLY;COUNT=${hoursToNoon + 1}`, expected: exact(HOUR, hoursToNoon + 1) },
    {
      rule: "FREQ=HOURLY;BYHOUR=9,17;COUNT=1000000000",
      expected: exact(HOUR, undefined, (ms) => [9, 17].includes(hourOf(ms))),
    },
    { rule: "FREQ=MINUTELY;INTERVAL=30", expected: exact(30 * MINUTE) },
    {
      rule: "FREQ=DAILY;BYHOUR=6,12,18;COUNT=1000000000",
      expected: exact(6 * HOUR, undefined, (ms) => hourOf(ms) > 0),
    },
    { rule: "FREQ=MINUTELY;COUNT=1000000000", expected: exact(MINUTE), capped: true },
    { rule: "FREQ=SECONDLY", expected: exact(1000), capped: true },
    { rule: "FREQ=SECONDLY;COUNT=1000000000", expected: [] },
    { rule: "FREQ=SECONDLY;COUNT=2000000000", expected: exact(1000), capped: true },
    {
      rule: `FREQ=DAILY;BYHOUR=${all(24)};BYMINUTE=${all(60)};COUNT=1000000000`,
      expected: exact(MINUTE),
      capped: true,
    },
  ])(
    "$rule gives the week's occurrences without walking from 1970",
    ({ rule, expected, capped }) => {
      const event = testEvent({ start_utc: "1970-01-01T00:00:00.000Z", tz: "UTC", rrule: rule });
      const starts = expandEvent(event, week).map((o) => o.start);
      if (capped) {
        expect(starts.length).toBeGreaterThan(400);
        expect(starts.length).toBeLessThanOrEqual(500);
        expect(starts).toEqual(expected.slice(0, starts.length));
      } else {
        expect(starts).toEqual(expected);
      }
    },
  );

  it("ends a huge COUNT where it ends and gives up a dense COUNT it cannot skip to", () => {
    const ended = testEvent({
      start_utc: "1970-01-01T00:00:00.000Z",
      rrule: `FREQ=MINUTELY;COUNT=${(hoursToNoon - 62) * 60}`,
    });
    expect(expandEvent(ended, week)).toEqual([]);
    // Twice a day, with a count that ends near the window: on the clock alone, arithmetic
    // tells where it ends ...
    const twice = testEvent({
      start_utc: "1970-01-01T00:00:00.000Z",
      rrule: `FREQ=HOURLY;BYHOUR=9,17;COUNT=${2 * 20_517 + 1}`,
    });
    expect(expandEvent(twice, week).map((o) => o.start)).toEqual([
      ...["02", "03", "04"].flatMap((d) => [
        `2026-03-${d}T09:00:00.000Z`,
        `2026-03-${d}T17:00:00.000Z`,
      ]),
      "2026-03-05T09:00:00.000Z",
    ]);
    // ... while with a month part only a walk can tell, and it is bounded: the week shows
    // nothing of the series rather than stalling.
    const walked = testEvent({
      start_utc: "1970-01-01T00:00:00.000Z",
      rrule: `FREQ=DAILY;BYMONTH=${[...Array(12).keys()].map((m) => m + 1).join(",")};BYHOUR=9,17;COUNT=${2 * 20_600}`,
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(expandEvent(walked, week)).toEqual([]);
    expect(warn).toHaveBeenCalledOnce();
    warn.mockRestore();
  });

  it("yields nothing for days no month has", () => {
    const never = testEvent({
      start_utc: "1970-01-01T00:00:00.000Z",
      rrule: "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30,31",
    });
    expect(expandEvent(never, week)).toEqual([]);
  });
});
