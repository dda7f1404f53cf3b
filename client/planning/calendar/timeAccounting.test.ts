import { describe, expect, it } from "vitest";
import { expandEvents } from "./expansion";
import type { CalendarEvent } from "./model";
import { testEvent } from "./testEvents";
import { dayStatistics, goalMinutes, overloadMinutes, unionMinutes } from "./timeAccounting";

const at = (hhmm: string, day = "2026-03-10") => Date.parse(`${day}T${hhmm}:00.000Z`);
const timed = (id: string, from: string, to: string, fields: Partial<CalendarEvent> = {}) =>
  testEvent({
    id,
    start_utc: `2026-03-10T${from}:00.000Z`,
    end_utc: `2026-03-10T${to}:00.000Z`,
    ...fields,
  });
const window = { start: "2026-03-09T00:00:00.000Z", end: "2026-03-12T00:00:00.000Z" };

describe("union minutes", () => {
  it.each([
    [
      "overlap counts once",
      [
        ["10:00", "11:00"],
        ["10:30", "12:00"],
      ],
      120,
    ],
    [
      "touching ones merge",
      [
        ["10:00", "11:00"],
        ["11:00", "11:30"],
      ],
      90,
    ],
    [
      "a contained one adds nothing",
      [
        ["10:00", "12:00"],
        ["10:15", "10:45"],
      ],
      120,
    ],
    [
      "empty and reversed ones drop",
      [
        ["10:00", "10:00"],
        ["12:00", "11:00"],
      ],
      0,
    ],
    [
      "apart ones add",
      [
        ["09:00", "09:20"],
        ["13:00", "13:40"],
      ],
      60,
    ],
  ])("%s", (_name, spans, minutes) => {
    expect(unionMinutes(spans.map(([a, b]) => ({ start: at(a!), end: at(b!) })))).toBe(minutes);
  });
});

describe("day statistics", () => {
  it("clips to the local day and splits planned, goal, direct and done", () => {
    const events = [
      timed("a", "08:00", "09:00", { goal_id: "g", goal_weight: 2 }),
      timed("b", "08:30", "10:00", { goal_id: "g", goal_weight: 1 }),
      timed("c", "11:00", "12:00"),
      // 23:00 on the 9th to 01:00 on the 10th in Berlin is 22:00–00:00 UTC: one hour on the 10th.
      testEvent({
        id: "d",
        start_utc: "2026-03-09T22:00:00.000Z",
        end_utc: "2026-03-10T00:00:00.000Z",
      }),
      testEvent({ id: "e", start_date: "2026-03-10" }),
    ];
    const occurrences = expandEvents(events, window);
    const stats = dayStatistics(
      occurrences,
      "2026-03-10",
      "Europe/Berlin",
      (o) => o.event.id === "a",
    );
    expect(stats).toEqual({
      planned: 60 + 120 + 60,
      goal: 120,
      direct: 60,
      share: 0.5,
      done: { planned: 60, goal: 60, direct: 60, share: 1 },
    });
    expect(dayStatistics([], "2026-03-10", "UTC", () => false).share).toBe(0);
  });

  it("counts a 23-hour day on a daylight-saving change", () => {
    const allDay = testEvent({
      start_utc: "2026-03-28T23:00:00.000Z",
      end_utc: "2026-03-29T23:00:00.000Z",
    });
    const window2 = { start: "2026-03-28T00:00:00.000Z", end: "2026-03-31T00:00:00.000Z" };
    expect(
      dayStatistics(expandEvents([allDay], window2), "2026-03-29", "Europe/Berlin", () => false)
        .planned,
    ).toBe(23 * 60);
  });
});

describe("goal minutes", () => {
  it("credits the goal and its ancestors once per overlap, ignoring weight 0 and stopping at a cycle", () => {
    const parents: Record<string, string | null> = { month: "year", year: "long", long: "year" };
    const events = [
      timed("a", "10:00", "11:00", { goal_id: "month", goal_weight: 1 }),
      timed("b", "10:30", "12:00", { goal_id: "year", goal_weight: 2 }),
      timed("c", "13:00", "14:00", { goal_id: "month", goal_weight: 0 }),
      testEvent({ id: "d", start_date: "2026-03-10", goal_id: "month", goal_weight: 2 }),
    ];
    const minutes = goalMinutes(expandEvents(events, window), window, (g) => parents[g] ?? null);
    expect(Object.fromEntries(minutes)).toEqual({ month: 60, year: 120, long: 120 });
  });
});

it.each([
  [600, 8, 120],
  [400, 8, 0],
  [600, 0, 0],
])("overload of %i planned minutes with a limit of %i h is %i", (planned, hours, expected) => {
  expect(overloadMinutes(planned, hours)).toBe(expected);
});
