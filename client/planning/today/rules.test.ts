import { describe, expect, it } from "vitest";
import { focusFirst, focusIdsFor, toggleFocus } from "./focus";
import {
  activeMonthGoals,
  newGoalTitles,
  previousMonth,
  reviewActions,
  reviewStart,
} from "./monthlyReview";
import { habitsRate, moodMean, moneyFigure, tasksDoneInWeek, weightFigure } from "./weeklyFigures";

describe("the day's focus", () => {
  const today = "2026-03-10";
  it("counts only a focus stored today", () => {
    expect(focusIdsFor({ date: "2026-03-09", ids: ["a"] }, today)).toEqual([]);
    expect(focusIdsFor({ date: today, ids: ["a", 3] }, today)).toEqual(["a"]);
    expect(focusIdsFor("junk", today)).toEqual([]);
  });

  it.each([
    {
      name: "adds to today's focus",
      stored: { date: today, ids: ["a"] },
      id: "b",
      want: ["a", "b"],
    },
    {
      name: "removes a starred task",
      stored: { date: today, ids: ["a", "b"] },
      id: "a",
      want: ["b"],
    },
    {
      name: "starts afresh over yesterday's focus",
      stored: { date: "2026-03-09", ids: ["a", "b", "c"] },
      id: "d",
      want: ["d"],
    },
    {
      name: "refuses a fourth",
      stored: { date: today, ids: ["a", "b", "c"] },
      id: "d",
      want: null,
    },
  ])("$name", ({ stored, id, want }) => {
    const result = toggleFocus(stored, id, today);
    if (want === null) expect(result).toEqual({ kind: "limit" });
    else expect(result).toEqual({ kind: "stored", focus: { date: today, ids: want } });
  });

  it("puts focus tasks first and keeps at most eight rows", () => {
    const tasks = Array.from({ length: 10 }, (_, i) => ({ id: `t${i}` }));
    const rows = focusFirst(tasks, ["t9", "gone", "t4"]);
    expect(rows.map((t) => t.id)).toEqual(["t9", "t4", "t0", "t1", "t2", "t3", "t5", "t6"]);
  });
});

describe("the monthly review opens once per month", () => {
  it.each([
    {
      name: "first use stores the month",
      stored: "",
      today: "2026-03-10",
      day: 1,
      want: { kind: "store", month: "2026-03" },
    },
    {
      name: "unreadable value counts as first use",
      stored: 5,
      today: "2026-03-10",
      day: 1,
      want: { kind: "store", month: "2026-03" },
    },
    {
      name: "same month waits",
      stored: "2026-03",
      today: "2026-03-31",
      day: 1,
      want: { kind: "wait" },
    },
    {
      name: "new month opens",
      stored: "2026-02",
      today: "2026-03-01",
      day: 1,
      want: { kind: "open" },
    },
    {
      name: "new year opens",
      stored: "2025-12",
      today: "2026-01-01",
      day: 1,
      want: { kind: "open" },
    },
    {
      name: "before the review day waits",
      stored: "2026-02",
      today: "2026-03-02",
      day: 3,
      want: { kind: "wait" },
    },
    {
      name: "on the review day opens",
      stored: "2026-02",
      today: "2026-03-03",
      day: 3,
      want: { kind: "open" },
    },
    // A zone change that moves the device's date back into the stored month does not reopen it.
    {
      name: "a zone change back across the month's start",
      stored: "2026-03",
      today: "2026-02-28",
      day: 1,
      want: { kind: "wait" },
    },
  ])("$name", ({ stored, today, day, want }) => {
    expect(reviewStart(stored, today, day)).toEqual(want);
  });

  it("picks last month's active month goals by due date or creation day in the user's zone", () => {
    const goal = (id: string, extra: object) => ({
      id,
      level: "month" as const,
      status: "active" as const,
      due_date: null,
      created_at: "2026-02-10T10:00:00.000Z",
      ...extra,
    });
    const goals = [
      goal("due-feb", { due_date: "2026-02-28", created_at: "2026-03-01T10:00:00.000Z" }),
      goal("made-feb", {}),
      // Created at 23:30 UTC on 28 Feb, which is already 1 March in Berlin.
      goal("made-mar-local", { created_at: "2026-02-28T23:30:00.000Z" }),
      goal("done", { status: "done" }),
      goal("quarter", { level: "quarter" }),
    ];
    expect(
      activeMonthGoals(goals, previousMonth("2026-03"), "Europe/Berlin").map((g) => g.id),
    ).toEqual(["due-feb", "made-feb"]);
    expect(previousMonth("2026-01")).toBe("2025-12");
  });

  it("turns choices into writes and titles into new goals", () => {
    const choices = new Map([
      ["a", "done"],
      ["b", "carry"],
      ["c", "drop"],
    ] as const);
    expect(reviewActions(choices, "2026-02", "Monthly review")).toEqual([
      { id: "a", kind: "status", status: "done" },
      { id: "b", kind: "due", due_date: "2026-02-28" },
      { id: "c", kind: "status", status: "dropped", reason: "Monthly review" },
    ]);
    expect(newGoalTitles([" Run ", "", "  ", "Read", "a", "b", "c", "d"], 5)).toEqual([
      "Run",
      "Read",
      "a",
      "b",
      "c",
    ]);
  });
});

describe("weekly figures", () => {
  const monday = "2026-03-09";
  it("counts tasks done in the week by the local date in the user's zone", () => {
    const tasks = [
      { done_at: "2026-03-08T23:30:00.000Z" }, // Monday 00:30 in Berlin
      { done_at: "2026-03-15T23:30:00.000Z" }, // Monday of the next week in Berlin
      { done_at: "2026-03-12T12:00:00.000Z" },
      { done_at: null },
    ];
    expect(tasksDoneInWeek(tasks, monday, "Europe/Berlin")).toBe(2);
  });

  it("rates habits over their scheduled days, times-per-week habits every day", () => {
    const habits = [
      {
        schedule: { type: "weekdays" as const, days: [1, 3] },
        ticked: new Set([monday]),
        archived: false,
      },
      {
        schedule: { type: "times_per_week" as const, times: 2 },
        ticked: new Set(["2026-03-10", "2026-03-15"]),
        archived: false,
      },
      { schedule: { type: "daily" as const }, ticked: new Set<string>(), archived: true },
    ];
    // 3 ticks over 2 + 7 scheduled days.
    expect(habitsRate(habits, monday)).toBe(33);
    expect(habitsRate([habits[2]!], monday)).toBeNull();
  });

  it.each([
    { sunday: 80.3, before: 80.0, want: { kind: "change", kg: 0.3 } },
    { sunday: 79.9, before: 80.0, want: { kind: "change", kg: -0.1 } },
    { sunday: 80, before: 80, want: { kind: "change", kg: 0 } },
    { sunday: 80.2, before: null, want: { kind: "latest", kg: 80.2 } },
    { sunday: null, before: 80, want: { kind: "none" } },
  ])("weight $sunday against $before", ({ sunday, before, want }) => {
    expect(weightFigure(sunday, before)).toEqual(want);
  });

  it("averages daily moods and writes money with signs only when not zero", () => {
    expect(moodMean([4, null, 3.5, 5])).toBe(4.2);
    expect(moodMean([null])).toBeNull();
    expect(moneyFigure("10 ₽", false, "0 ₽", true)).toBe("−10 ₽ / 0 ₽");
    expect(moneyFigure("0 ₽", true, "5 ₽", false)).toBe("0 ₽ / +5 ₽");
  });
});
