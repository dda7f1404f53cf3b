import { describe, expect, it } from "vitest";
import { findEvents, startDayOf } from "./paletteEntries";
import { testEvent } from "./testEvents";

const zone = "Asia/Tokyo";
const events = [
  testEvent({ id: "a", title: "Планёрка", start_utc: "2026-03-02T06:00:00.000Z" }),
  testEvent({ id: "b", title: "Dentist", location: "Praxis Müller", start_date: "2026-04-10" }),
  testEvent({
    id: "c",
    title: "Spotkanie z Anią",
    note: "кофе",
    start_utc: "2026-05-01T20:00:00.000Z",
  }),
  // A moved occurrence of "a" under its series' title, and one renamed.
  testEvent({
    id: "a1",
    title: "Планёрка",
    recurring_parent_id: "a",
    start_utc: "2026-03-10T06:00:00.000Z",
  }),
  testEvent({
    id: "a2",
    title: "Планёрка у директора",
    recurring_parent_id: "a",
    start_utc: "2026-03-17T06:00:00.000Z",
  }),
];

describe("the palette's event search", () => {
  it("finds events by title, note or place as written, the latest first, each series once", () => {
    const ids = (query: string) => findEvents(events, query, zone).map((e) => e.id);
    expect(ids("планёрка")).toEqual(["a2", "a"]);
    expect(ids("ДИРЕКТОРА")).toEqual(["a2"]);
    expect(ids("müller")).toEqual(["b"]);
    expect(ids("кофе")).toEqual(["c"]);
    expect(ids("a")).toEqual(["c", "b"]);
    expect(ids("  ")).toEqual([]);
    expect(findEvents(events, "планёрка", zone, 1).map((e) => e.id)).toEqual(["a2"]);
  });

  it("dates a timed event by its day in the person's zone", () => {
    // 20:00 UTC is already the next morning in Tokyo.
    expect(startDayOf(events[2]!, zone)).toBe("2026-05-02");
    expect(startDayOf(events[2]!, "UTC")).toBe("2026-05-01");
    expect(startDayOf(events[1]!, zone)).toBe("2026-04-10");
  });
});
