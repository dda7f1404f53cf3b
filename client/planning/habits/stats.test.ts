import { describe, expect, it } from "vitest";
import { addDays, daysBetween } from "@data/days";
import type { Schedule } from "./model";
import { habitStats, type HabitStats } from "./stats";

const daily: Schedule = { type: "daily" };
const monWedFri: Schedule = { type: "weekdays", days: [1, 3, 5] };
const threeAWeek: Schedule = { type: "times_per_week", times: 3 };

/** Every day from `from` to `to`, both included, except the listed ones. */
function days(from: string, to: string, except: readonly string[] = []): string[] {
  const all: string[] = [];
  for (let i = 0; i <= daysBetween(from, to); i += 1) all.push(addDays(from, i));
  return all.filter((day) => !except.includes(day));
}

function stats(
  schedule: Schedule,
  ticked: readonly string[],
  today: string,
  created: string,
  streaksEnabled = true,
): HabitStats {
  return habitStats({
    schedule,
    ticked,
    today,
    createdAt: `${created}T12:00:00.000Z`,
    streaksEnabled,
  });
}

describe("streak of a daily or weekdays habit, one miss a week forgiven", () => {
  // 2025-01-08 is a Wednesday; its ISO week began on Monday 2025-01-06. The week before runs
  // from Monday 2024-12-30 to Sunday 2025-01-05, across the year's end.
  const T = "2025-01-08";
  it.each([
    ["no miss", [], 39, false],
    [
      "one miss last week (across New Year) and one this week",
      ["2025-01-02", "2025-01-07"],
      37,
      true,
    ],
    [
      "a miss on the year's last day and another in that ISO week",
      ["2024-12-31", "2025-01-03"],
      7,
      false,
    ],
    ["a second miss this week stops the walk there", ["2025-01-07", "2025-01-06"], 1, true],
    ["misses in two different weeks are both forgiven", ["2024-12-20", "2024-12-27"], 37, false],
  ] as const)("%s", (_name, missed, streak, insuranceUsed) => {
    const result = stats(daily, days("2024-12-01", T, missed), T, "2024-12-01");
    expect([result.streak, result.insuranceUsed]).toEqual([streak, insuranceUsed]);
  });

  it.each([
    // Friday 31 January and Saturday 1 February share an ISO week.
    ["two misses around a month's end in one week", "2025-02-05", ["2025-01-31", "2025-02-01"], 4],
    // Europe's clocks went forward on Sunday 2025-03-30 and back on 2025-10-26: whole days still.
    ["a miss in the week of the spring change", "2025-04-02", ["2025-03-30"], 32],
    ["a miss in the week of the autumn change", "2025-10-28", ["2025-10-26"], 58],
  ] as const)("%s", (_name, today, missed, streak) => {
    const created = addDays(today, -(streak + missed.length - 1));
    expect(stats(daily, days(created, today, missed), today, created).streak).toBe(streak);
  });

  it("never counts an unticked today against the streak or the rate", () => {
    const result = stats(daily, days("2025-01-01", "2025-01-07"), T, "2025-01-01");
    expect(result).toMatchObject({ streak: 7, rate30: 1, insuranceUsed: false, comeBack: false });
  });

  it("gives a habit created today 0 % and no streak, and no come-back hint", () => {
    expect(stats(daily, [], T, T)).toMatchObject({ streak: 0, rate30: 0, comeBack: false });
  });

  it("ignores unscheduled days of a Monday-Wednesday-Friday habit everywhere", () => {
    // Ticks on every Monday, Wednesday and Friday of three weeks, plus a stray Tuesday.
    const ticks = days("2024-12-23", T).filter((day) =>
      [
        "2024-12-23",
        "2024-12-25",
        "2024-12-27",
        "2024-12-30",
        "2025-01-01",
        "2025-01-03",
        "2025-01-06",
        "2025-01-07",
        T,
      ].includes(day),
    );
    const result = stats(monWedFri, ticks, T, "2024-12-23");
    expect(result).toMatchObject({ streak: 8, rate30: 1, scheduledToday: true });
    expect(stats(monWedFri, ticks, "2025-01-07", "2024-12-23").scheduledToday).toBe(false);
  });

  it("counts a tick today when the creation day (UTC) is already tomorrow", () => {
    expect(stats(daily, [T], T, "2025-01-09")).toMatchObject({ streak: 1, rate30: 1 });
  });

  it("sees older ticks only as far as they are handed in", () => {
    // The list loads 371 days: a habit ticked for two years shows what that window holds.
    const result = stats(daily, days("2024-01-05", T), T, "2023-01-01");
    expect(result.streak).toBe(daysBetween("2024-01-05", T) + 1);
  });
});

describe("come-back hint", () => {
  const T = "2025-01-08";
  it.each([
    ["yesterday missed, streak alive", daily, days("2024-12-30", "2025-01-06"), true, true],
    ["yesterday ticked", daily, days("2024-12-30", "2025-01-07"), true, false],
    ["streaks switched off", daily, days("2024-12-30", "2025-01-06"), false, false],
    ["today already ticked", daily, [...days("2024-12-30", "2025-01-06"), T], true, false],
    // Monday the 6th was the last scheduled day before Wednesday and it was missed.
    [
      "the previous scheduled day of a weekdays habit missed",
      monWedFri,
      ["2025-01-01", "2025-01-03"],
      true,
      true,
    ],
    ["times-per-week habits never get it", threeAWeek, ["2025-01-06"], true, false],
  ] as const)("%s", (_name, schedule, ticks, streaksEnabled, comeBack) => {
    expect(stats(schedule, ticks, T, "2024-12-01", streaksEnabled).comeBack).toBe(comeBack);
  });

  it("is not shown without a streak", () => {
    expect(stats(daily, ["2024-12-20"], T, "2024-12-01").comeBack).toBe(false);
  });
});

describe("completion rate over 30 days", () => {
  const T = "2025-03-31";
  it.each([
    // 29 past days expected (an unticked today counts neither way), 15 done.
    [
      "daily, half the past days",
      daily,
      days("2025-03-02", "2025-03-30").filter((_, i) => i % 2 === 0),
      "2025-01-01",
      15 / 29,
    ],
    ["daily, created five days ago, every day", daily, days("2025-03-26", T), "2025-03-26", 1],
    // 3 × 11 ÷ 7 = 4.71 → 5 expected; 4 ticks.
    [
      "three times a week, created 10 days ago",
      threeAWeek,
      ["2025-03-22", "2025-03-24", "2025-03-26", "2025-03-30"],
      "2025-03-21",
      0.8,
    ],
    // 3 × 30 ÷ 7 = 12.86 → 13 expected; more ticks than that still reads as 100 %.
    ["three times a week, ticked daily", threeAWeek, days("2025-03-01", T), "2025-01-01", 1],
    ["three times a week, created today", threeAWeek, [], T, 0],
    [
      "a weekdays habit with no days chosen",
      { type: "weekdays", days: [] },
      days("2025-03-01", T),
      "2025-01-01",
      0,
    ],
  ] as const)("%s", (_name, schedule, ticks, created, rate) => {
    expect(stats(schedule, ticks, T, created).rate30).toBeCloseTo(rate, 10);
  });
});

describe("times-per-week habits", () => {
  // Wednesday 2025-01-08; the two weeks before run Dec 23–29 and Dec 30–Jan 5.
  const T = "2025-01-08";
  const lastTwoWeeks = [
    "2024-12-23",
    "2024-12-25",
    "2024-12-28",
    "2024-12-30",
    "2025-01-01",
    "2025-01-04",
  ];

  it.each([
    [
      "three in each of the last two weeks, one this week",
      [...lastTwoWeeks, "2025-01-06"],
      "2024-12-23",
      2,
      1,
    ],
    [
      "this week already complete",
      [...lastTwoWeeks, "2025-01-06", "2025-01-07", T],
      "2024-12-23",
      3,
      3,
    ],
    [
      "a short week breaks the run",
      ["2024-12-16", "2024-12-17", "2024-12-18", "2024-12-23", ...lastTwoWeeks.slice(3)],
      "2024-12-01",
      1,
      0,
    ],
    ["not before the week of the creation day", [...lastTwoWeeks], "2024-12-30", 1, 0],
  ] as const)("%s", (_name, ticks, created, streak, weekDone) => {
    const result = stats(threeAWeek, ticks, T, created);
    expect(result).toMatchObject({ streak, weekDone, streakUnit: "weeks", insuranceUsed: false });
  });
});
