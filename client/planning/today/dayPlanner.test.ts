import { describe, expect, it } from "vitest";
import type { CalendarOccurrence } from "./calendarSeam";
import {
  collectDayPlan,
  planChoices,
  plannedEvents,
  planEventValues,
  plannerGoals,
  plannerTasks,
  readPlannerAnswer,
  type PlannerTask,
} from "./dayPlanner";

const today = "2026-03-10";
const task = (id: string, extra: Partial<PlannerTask> = {}): PlannerTask => ({
  id,
  title: id,
  priority: 0,
  goal_id: null,
  status: "open",
  due_date: null,
  due_time: null,
  ...extra,
});
const meeting: CalendarOccurrence = {
  eventId: "e",
  occurrenceKey: "k",
  start: "2026-03-10T09:00:00.000Z",
  end: "2026-03-10T10:00:00.000Z",
  allDay: false,
  title: "Meeting",
  colour: null,
  goalId: null,
  goalWeight: 0,
  done: false,
  hidden: false,
};
const base = { today, timeZone: "UTC", now: 7 * 60 + 2, occurrences: [meeting] };

describe("collecting the day plan", () => {
  it("sends events, free windows from now rounded to 5 minutes, goals and tasks", () => {
    const result = collectDayPlan({
      ...base,
      now: 8 * 60 + 41,
      tasks: [task("t", { due_date: today, due_time: "12:00" }), task("u", { priority: 2 })],
      goals: [{ id: "g", title: "G", level: "year", status: "active" }],
    });
    expect(result).toEqual({
      kind: "request",
      request: {
        role: "day_planner",
        date: today,
        now: "08:41",
        events: [{ start: "09:00", end: "10:00", title: "Meeting" }],
        free: [
          { start: "08:45", end: "09:00" },
          { start: "10:00", end: "12:00" },
          { start: "12:30", end: "22:00" },
        ],
        goals: [{ id: "g", title: "G" }],
        tasks: [{ id: "u", title: "u", priority: 2, goal_id: null }],
      },
    });
  });

  it("counts a hidden calendar's event as busy without naming it", () => {
    const hidden = {
      ...meeting,
      eventId: "h",
      title: "Private",
      start: "2026-03-10T10:00:00.000Z",
      end: "2026-03-10T22:00:00.000Z",
      hidden: true,
    };
    const result = collectDayPlan({
      ...base,
      occurrences: [meeting, hidden],
      now: 8 * 60 + 41,
      tasks: [task("u")],
      goals: [],
    });
    expect(result).toMatchObject({
      request: {
        events: [{ start: "09:00", end: "10:00", title: "Meeting" }],
        free: [{ start: "08:45", end: "09:00" }],
      },
    });
  });

  it.each([
    { name: "no free time", now: 21 * 60 + 50, tasks: [task("t")], want: "noFree" },
    { name: "no tasks and no goals", now: 8 * 60, tasks: [], want: "empty" },
    {
      name: "only tasks with a time or due later",
      now: 8 * 60,
      tasks: [
        task("a", { due_date: today, due_time: "15:00" }),
        task("b", { due_date: "2026-03-11" }),
      ],
      want: "empty",
    },
  ])("sends nothing with $name", ({ now, tasks, want }) => {
    expect(collectDayPlan({ ...base, now, tasks, goals: [] }).kind).toBe(want);
  });

  it("orders goals month to decade and tasks by priority, within the limits", () => {
    const goals = [
      { id: "d", title: "d", level: "decade" as const, status: "active" },
      { id: "y", title: "y", level: "year" as const, status: "active" },
      { id: "m", title: "m", level: "month" as const, status: "active" },
      { id: "q", title: "q", level: "quarter" as const, status: "active" },
      { id: "x", title: "x", level: "month" as const, status: "done" },
    ];
    expect(plannerGoals(goals).map((g) => g.id)).toEqual(["m", "q", "y", "d"]);
    const many = Array.from({ length: 45 }, (_, i) =>
      task(`t${i}`, { priority: i === 44 ? 3 : 0 }),
    );
    const picked = plannerTasks(many, today);
    expect(picked).toHaveLength(40);
    expect(picked[0]!.id).toBe("t44");
    expect(picked[1]!.id).toBe("t0");
  });
});

describe("reading the answer", () => {
  const tasks = [
    { id: "t1", title: "Write report", goal_id: "g1" },
    { id: "t2", title: "Call", goal_id: "old" },
  ];
  const active = new Set(["g1", "g2"]);

  it("keeps items ending after their start and finds each item's goal", () => {
    const answer = readPlannerAnswer(
      {
        note: "Busy day",
        plan: [
          { title: "Report", start: "10:00", end: "11:00", task_id: "t1" },
          { title: "Gym", start: "12:00", end: "13:00", goal_id: "g2", reason: "health" },
          { title: "Call", start: "14:00", end: "14:30", task_id: "t2" },
          { title: "Backwards", start: "15:00", end: "14:00" },
          { title: "Equal", start: "15:00", end: "15:00" },
          { title: "Bad", start: "25:00", end: "26:00" },
          { start: "16:00", end: "17:00", task_id: "unknown" },
          { title: "  ", start: "16:00", end: "17:00" },
          "junk",
        ],
        skipped: ["t2", "unknown"],
      },
      tasks,
      active,
    );
    expect(answer.note).toBe("Busy day");
    expect(answer.items.map((i) => [i.title, i.goalId])).toEqual([
      ["Report", "g1"],
      ["Gym", "g2"],
      ["Call", null],
    ]);
    expect(answer.skipped).toEqual(["Call"]);
  });

  it("reads a malformed answer as an empty plan", () => {
    expect(readPlannerAnswer(null, tasks, active)).toEqual({ note: null, items: [], skipped: [] });
  });

  it("turns ticked items into direct-goal events with a 10-minute reminder", () => {
    const events = plannedEvents(
      [
        { title: "A", start: "10:00", end: "11:00", reason: "why", taskId: null, goalId: "g1" },
        { title: "B", start: "12:00", end: "11:00", reason: null, taskId: null, goalId: null },
        { title: "C", start: "13:00", end: "13:30", reason: null, taskId: null, goalId: null },
      ],
      today,
    );
    expect(events).toEqual([
      {
        title: "A",
        date: today,
        start: "10:00",
        end: "11:00",
        note: "why",
        rule: null,
        reminders: [10],
        goalId: "g1",
        goalWeight: 2,
      },
      {
        title: "C",
        date: today,
        start: "13:00",
        end: "13:30",
        note: null,
        rule: null,
        reminders: [10],
        goalId: null,
        goalWeight: 0,
      },
    ]);
  });
});

describe("adding the plan to the calendar", () => {
  const items = planChoices([
    {
      title: "Report",
      start: "10:00",
      end: "11:30",
      reason: "deadline",
      taskId: "t1",
      goalId: "g1",
    },
    { title: "Walk", start: "12:00", end: "12:30", reason: null, taskId: null, goalId: null },
    { title: "Call", start: "14:00", end: "14:30", reason: null, taskId: null, goalId: null },
    { title: "Read", start: "16:00", end: "17:00", reason: null, taskId: null, goalId: null },
  ]);

  it("creates the ticked items with valid times at the user's wall clock", () => {
    const edited = items.map((item) => {
      if (item.title === "Walk") return { ...item, chosen: false };
      if (item.title === "Call") return { ...item, end: "13:00" };
      if (item.title === "Read") return { ...item, start: "" };
      return { ...item, start: "09:45" };
    });
    expect(planEventValues(edited, today, "Europe/Warsaw", "cal")).toEqual([
      {
        calendar_id: "cal",
        title: "Report",
        note: "deadline",
        location: null,
        start_utc: "2026-03-10T08:45:00.000Z",
        end_utc: "2026-03-10T10:30:00.000Z",
        tz: "Europe/Warsaw",
        start_date: null,
        end_date: null,
        rrule: null,
        reminders: [10],
        goal_id: "g1",
        goal_weight: 2,
      },
    ]);
  });

  it("starts with every item ticked", () => {
    expect(planEventValues(items, today, "UTC", "cal").map((e) => e.title)).toEqual([
      "Report",
      "Walk",
      "Call",
      "Read",
    ]);
  });
});
