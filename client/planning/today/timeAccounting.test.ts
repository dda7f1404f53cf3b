import { describe, expect, it } from "vitest";
import type { CalendarOccurrence, GoalWeight } from "./calendarSeam";
import { dayStatistics, doneGoalTime, eventCounts, overloadMinutes } from "./timeAccounting";

const day = { from: "2026-03-10T00:00:00.000Z", to: "2026-03-11T00:00:00.000Z" };

function occ(
  start: string,
  end: string,
  extra: Partial<CalendarOccurrence> & { goalWeight?: GoalWeight } = {},
): CalendarOccurrence {
  return {
    eventId: `${start}-${end}`,
    occurrenceKey: `2026-03-10T${start}:00.000Z`,
    start: `2026-03-10T${start}:00.000Z`,
    end: `2026-03-10T${end}:00.000Z`,
    allDay: false,
    title: "x",
    colour: null,
    goalId: null,
    goalWeight: 0,
    done: false,
    hidden: false,
    ...extra,
  };
}

describe("day statistics", () => {
  it("counts overlapping events once and splits goal and direct time", () => {
    const stats = dayStatistics(
      [
        occ("10:00", "11:00", { goalId: "g", goalWeight: 1, done: true }),
        occ("10:30", "12:00", { goalId: "g", goalWeight: 2 }),
        occ("14:00", "15:00"),
      ],
      day.from,
      day.to,
    );
    expect(stats).toMatchObject({ planned: 180, goal: 120, direct: 90, share: 120 / 180 });
    expect(stats.done).toMatchObject({ planned: 60, goal: 60, direct: 0, share: 1 });
  });

  it("leaves out all-day events and clips to the day", () => {
    const stats = dayStatistics(
      [
        { ...occ("00:00", "00:00"), allDay: true, end: "2026-03-11T00:00:00.000Z" },
        { ...occ("23:00", "23:00"), end: "2026-03-11T03:00:00.000Z" },
      ],
      day.from,
      day.to,
    );
    expect(stats).toMatchObject({ planned: 60, goal: 0, share: 0 });
  });

  it("has nothing without timed events", () => {
    expect(dayStatistics([], day.from, day.to)).toMatchObject({ planned: 0, share: 0 });
  });
});

describe("overload", () => {
  it.each([
    { planned: 540, hours: 8, want: 60 },
    { planned: 480, hours: 8, want: 0 },
    { planned: 0, hours: 8, want: 0 },
    { planned: 540, hours: undefined, want: 60 },
    { planned: 540, hours: "x", want: 60 },
    { planned: 200, hours: 2.5, want: 50 },
    { planned: 900, hours: 0, want: 0 },
  ])("$planned min with a limit of $hours h → $want", ({ planned, hours, want }) => {
    expect(overloadMinutes(planned, hours)).toBe(want);
  });
});

describe("goal time of a week", () => {
  it("sums done goal minutes per goal, without parents and without deleted goals", () => {
    const week = { from: "2026-03-09T00:00:00.000Z", to: "2026-03-16T00:00:00.000Z" };
    const result = doneGoalTime(
      [
        occ("09:00", "10:00", { goalId: "a", goalWeight: 2, done: true }),
        occ("09:30", "10:30", { goalId: "a", goalWeight: 1, done: true }),
        occ("11:00", "11:45", { goalId: "b", goalWeight: 1, done: true }),
        occ("12:00", "14:00", { goalId: "b", goalWeight: 1, done: false }),
        occ("15:00", "16:00", { goalId: "a", goalWeight: 0, done: true }),
        occ("16:00", "18:00", { goalId: "gone", goalWeight: 2, done: true }),
      ],
      week.from,
      week.to,
      new Set(["a", "b"]),
    );
    expect(result).toEqual({
      total: 135,
      goals: [
        { goalId: "a", minutes: 90 },
        { goalId: "b", minutes: 45 },
      ],
    });
  });

  it("counts the day summary's events, all-day ones included", () => {
    expect(
      eventCounts([
        occ("09:00", "10:00", { done: true }),
        { ...occ("00:00", "00:00"), allDay: true },
      ]),
    ).toEqual({ done: 1, total: 2 });
  });
});
