import { describe, expect, it } from "vitest";
import { clipToDay, freeWindows, taskBlocks, timeOfMinutes } from "./dayMinutes";

const hm = (time: string) => {
  const [h, m] = time.split(":").map(Number);
  return h! * 60 + m!;
};
const span = (from: string, to: string) => ({ start: hm(from), end: hm(to) });
const shown = (windows: { start: number; end: number }[]) =>
  windows.map((w) => `${timeOfMinutes(w.start)}–${timeOfMinutes(w.end)}`);
const morning = (now: string) => ({ now: hm(now), step: 15, minLength: 30 });

describe("free windows of the morning plan", () => {
  it.each([
    {
      name: "meeting and a timed task at 07:00",
      now: "07:00",
      busy: [span("09:00", "10:00"), span("12:00", "12:30")],
      want: ["08:00–09:00", "10:00–12:00", "12:30–22:00"],
    },
    { name: "less than 30 minutes left at 21:40", now: "21:40", busy: [], want: [] },
    { name: "after the day's end", now: "23:10", busy: [], want: [] },
    {
      name: "now rounded up to a quarter hour",
      now: "10:01",
      busy: [],
      want: ["10:15–22:00"],
    },
    {
      name: "gaps shorter than 30 minutes are skipped, overlaps merged",
      now: "08:00",
      busy: [span("08:20", "09:00"), span("08:30", "11:00"), span("11:29", "12:00")],
      want: ["12:00–22:00"],
    },
    {
      name: "an event running past the day's end closes the day",
      now: "08:00",
      busy: [span("20:00", "23:30")],
      want: ["08:00–20:00"],
    },
    {
      name: "an event starting after 22:00 leaves the evening to 22:00",
      now: "08:00",
      busy: [span("22:30", "23:00")],
      want: ["08:00–22:00"],
    },
    {
      name: "a night event carried over from yesterday ends before the cursor",
      now: "06:00",
      busy: [span("00:00", "07:00")],
      want: ["08:00–22:00"],
    },
  ])("$name", ({ now, busy, want }) => {
    expect(shown(freeWindows(busy, morning(now)))).toEqual(want);
  });

  it("the planner variant rounds to 5 minutes and keeps 15-minute windows", () => {
    const windows = freeWindows([span("10:20", "21:50")], {
      now: hm("10:01"),
      step: 5,
      minLength: 15,
    });
    expect(shown(windows)).toEqual(["10:05–10:20"]);
  });
});

describe("busy time on a local day", () => {
  const zone = "Europe/Berlin";
  it.each([
    {
      name: "an event across midnight into the day",
      start: "2026-03-09T22:00:00.000Z", // 23:00 on the 9th
      end: "2026-03-10T01:00:00.000Z", // 02:00 on the 10th
      want: { start: 0, end: 120 },
    },
    {
      name: "an event across midnight out of the day",
      start: "2026-03-10T22:00:00.000Z",
      end: "2026-03-11T02:00:00.000Z",
      want: { start: 1380, end: 1440 },
    },
    {
      name: "an event on another day",
      start: "2026-03-11T08:00:00.000Z",
      end: "2026-03-11T09:00:00.000Z",
      want: null,
    },
  ])("$name", ({ start, end, want }) => {
    expect(clipToDay({ start, end }, "2026-03-10", zone)).toEqual(want);
  });

  it("counts only open tasks due that day at a time, 30 minutes each", () => {
    const day = "2026-03-10";
    const blocks = taskBlocks(
      [
        { status: "open", due_date: day, due_time: "12:00" },
        { status: "done", due_date: day, due_time: "13:00" },
        { status: "open", due_date: day, due_time: null },
        { status: "open", due_date: "2026-03-11", due_time: "09:00" },
      ],
      day,
    );
    expect(blocks).toEqual([{ start: 720, end: 750 }]);
  });
});
