import { describe, expect, it } from "vitest";
import { expandEvents } from "./expansion";
import { buildEvent, formOfOccurrence, newEventForm } from "./eventForm";
import { blocksInView, dayBlocks, dropOf, monthCellItems, slotOfClick } from "./layout";
import { loadedWindow, rangeTitle, stepDate, visibleDays } from "./pageModel";
import { testEvent } from "./testEvents";

describe("visible days and steps", () => {
  it.each([
    ["day", "2026-03-11", 1, "2026-03-11", "2026-03-12"],
    ["week", "2026-03-11", 7, "2026-03-09", "2026-03-18"],
    ["agenda", "2026-03-11", 14, "2026-03-11", "2026-03-25"],
    ["month", "2026-03-11", 42, "2026-02-23", "2026-04-01"],
  ] as const)("%s of %s", (view, date, count, first, next) => {
    const days = visibleDays(view, date);
    expect([days.length, days[0], stepDate(view, date, 1)]).toEqual([count, first, next]);
  });

  it("loads from local midnight to local midnight and titles the range", () => {
    expect(loadedWindow(["2026-03-29"], "Europe/Berlin")).toEqual({
      start: "2026-03-28T23:00:00.000Z",
      end: "2026-03-29T22:00:00.000Z",
    });
    expect(rangeTitle("month", "2026-03-11", "en")).toBe("March 2026");
    expect(rangeTitle("week", "2026-03-11", "en")).toBe("Mar 9 — Mar 15, 2026");
    expect(rangeTitle("month", "2026-03-11", "ru")).toMatch(/^М/);
  });
});

describe("grid layout", () => {
  const timed = (id: string, from: string, to: string) =>
    testEvent({ id, start_utc: `2026-03-10T${from}:00.000Z`, end_utc: `2026-03-10T${to}:00.000Z` });
  const window = { start: "2026-03-09T00:00:00.000Z", end: "2026-03-12T00:00:00.000Z" };

  it("puts overlapping blocks in lanes, longer first on a tie, and reuses a freed lane", () => {
    const blocks = dayBlocks(
      expandEvents(
        [
          timed("a", "10:00", "11:00"),
          timed("b", "10:00", "12:00"),
          timed("c", "11:00", "11:30"),
          timed("d", "14:00", "14:05"),
        ],
        window,
      ),
      "2026-03-10",
      "UTC",
    );
    expect(blocks.map((b) => [b.occurrence.event.id, b.lane, b.lanes, b.top, b.height])).toEqual([
      ["b", 0, 2, 480, 96],
      ["a", 1, 2, 480, 48],
      ["c", 1, 2, 528, 24],
      ["d", 0, 1, 672, 18],
    ]);
    // The first frame draws what reaches into the scrolled view; edges that only touch are out.
    const inView = (top: number, height: number) =>
      blocksInView(blocks, top, height).map((b) => b.occurrence.event.id);
    expect(inView(528, 144)).toEqual(["b", "c"]);
    expect(inView(576, 100)).toEqual(["d"]);
    expect(inView(0, 480)).toEqual([]);
  });

  it("clips a night event to each of its days", () => {
    const night = dayBlocks(
      expandEvents(
        [testEvent({ start_utc: "2026-03-10T22:00:00.000Z", end_utc: "2026-03-11T02:00:00.000Z" })],
        window,
      ),
      "2026-03-11",
      "UTC",
    );
    expect(night.map((b) => [b.startMinute, b.endMinute])).toEqual([[0, 120]]);
  });

  it("draws blocks on the wall clock of the user's zone across the spring gap", () => {
    const event = testEvent({
      start_utc: "2026-03-29T00:00:00.000Z",
      end_utc: "2026-03-29T02:00:00.000Z",
    });
    const berlin = { start: "2026-03-28T00:00:00.000Z", end: "2026-03-31T00:00:00.000Z" };
    const [block] = dayBlocks(expandEvents([event], berlin), "2026-03-29", "Europe/Berlin");
    expect([block!.startMinute, block!.endMinute]).toEqual([60, 240]);
    expect(dayBlocks(expandEvents([event], berlin), "2026-03-28", "Europe/Berlin")).toEqual([]);
  });

  it("shows three items in a month cell and counts the rest", () => {
    const events = [
      testEvent({ id: "all", start_date: "2026-03-09", end_date: "2026-03-12" }),
      ...["08", "09", "10", "11"].map((h) => timed(h, `${h}:00`, `${h}:30`)),
    ];
    const { shown, more } = monthCellItems(expandEvents(events, window), "2026-03-10", "UTC");
    expect([shown.map((o) => o.event.id), more]).toEqual([["all", "08", "09"], 2]);
  });

  it.each([
    [
      { kind: "move", startMinute: 600, length: 60, dayIndex: 2, dayCount: 7 },
      1,
      20,
      { dayIndex: 3, startMinute: 630, length: 60 },
    ],
    [
      { kind: "move", startMinute: 600, length: 60, dayIndex: 6, dayCount: 7 },
      3,
      -1000,
      { dayIndex: 6, startMinute: 0, length: 60 },
    ],
    [
      { kind: "move", startMinute: 1380, length: 60, dayIndex: 0, dayCount: 7 },
      0,
      200,
      { dayIndex: 0, startMinute: 1439, length: 60 },
    ],
    [
      { kind: "resize", startMinute: 600, length: 60, dayIndex: 0, dayCount: 7 },
      2,
      -100,
      { dayIndex: 0, startMinute: 600, length: 15 },
    ],
    [
      { kind: "resize", startMinute: 600, length: 60, dayIndex: 0, dayCount: 7 },
      0,
      13,
      { dayIndex: 0, startMinute: 600, length: 75 },
    ],
  ] as const)("drops %o moved by %i columns and %i px", (drag, dx, dy, expected) => {
    expect(dropOf(drag, dx, dy)).toEqual(expected);
  });

  it.each([
    [625, "10:00", "11:00"],
    [1435, "23:30", "23:59"],
  ])("a double-click at minute %i makes %s–%s", (minute, start, end) => {
    expect(slotOfClick(minute)).toEqual({ start, end });
  });
});

describe("event form", () => {
  it.each([
    [
      "equal times last 24 hours",
      { start: "09:00", end: "09:00" },
      "2026-03-10T08:00:00.000Z",
      "2026-03-11T08:00:00.000Z",
    ],
    [
      "an earlier end is the next morning",
      { start: "22:00", end: "02:00" },
      "2026-03-10T21:00:00.000Z",
      "2026-03-11T01:00:00.000Z",
    ],
    [
      "a start in the spring gap moves forward",
      { date: "2026-03-29", start: "02:30", end: "04:00" },
      "2026-03-29T01:30:00.000Z",
      "2026-03-29T02:00:00.000Z",
    ],
  ])("%s", (_name, fields, start, end) => {
    const built = buildEvent(
      newEventForm("2026-03-10", "cal", { title: " Сон ", ...fields }),
      "Europe/Berlin",
    );
    expect(built).toMatchObject({
      ok: true,
      values: { start_utc: start, end_utc: end, title: "Сон", tz: "Europe/Berlin" },
    });
  });

  it("builds an all-day event with an exclusive end and refuses what it cannot build", () => {
    const allDay = newEventForm("2026-03-03", "cal", {
      title: "Отпуск",
      allDay: true,
      endDate: "2026-03-05",
      goalId: "",
      weight: 2,
    });
    expect(buildEvent(allDay, "UTC")).toMatchObject({
      ok: true,
      values: { start_date: "2026-03-03", end_date: "2026-03-06", start_utc: null, goal_weight: 0 },
    });
    expect(buildEvent({ ...allDay, endDate: "2026-03-01" }, "UTC")).toMatchObject({
      values: { end_date: "2026-03-04" },
    });
    expect(buildEvent({ ...allDay, title: "  " }, "UTC")).toEqual({ ok: false, error: "title" });
    expect(buildEvent({ ...allDay, allDay: false, start: "25:00" }, "UTC")).toEqual({
      ok: false,
      error: "badTime",
    });
  });

  it("fills the form from an occurrence in the user's zone and reads the last day back", () => {
    const [timedOcc, allDayOcc] = expandEvents(
      [
        testEvent({
          start_utc: "2026-03-10T08:00:00.000Z",
          end_utc: "2026-03-10T09:30:00.000Z",
          rrule: "FREQ=WEEKLY;BYDAY=TU",
          goal_id: "g",
          goal_weight: 1,
        }),
        testEvent({ start_date: "2026-03-12", end_date: "2026-03-15" }),
      ],
      { start: "2026-03-09T00:00:00.000Z", end: "2026-03-16T00:00:00.000Z" },
    );
    expect(formOfOccurrence(timedOcc!, "Europe/Berlin", true)).toMatchObject({
      date: "2026-03-10",
      start: "09:00",
      end: "10:30",
      done: true,
      goalId: "g",
      weight: 1,
      repeat: { repeat: "weekly", weekdays: ["TU"] },
    });
    expect(formOfOccurrence(allDayOcc!, "Europe/Berlin", false)).toMatchObject({
      allDay: true,
      date: "2026-03-12",
      endDate: "2026-03-14",
    });
  });
});
