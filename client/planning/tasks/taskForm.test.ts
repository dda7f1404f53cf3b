import { describe, expect, it } from "vitest";
import type { Goal } from "@planning/goals/model";
import { makeGoal as testGoal } from "@planning/goals/testGoals";
import {
  areaChoices,
  areaFilterChips,
  EMPTY_ENTRY_FIELDS,
  editPatch,
  fieldsAfterEntry,
  filterByArea,
  goalChoices,
  quickAddFields,
  type EditForm,
  type EntryCardFields,
} from "./taskForm";
import { dueLabel } from "./taskView";
import { testTask as task } from "./testTasks";

describe("entry card", () => {
  it.each<[Partial<EntryCardFields>, object]>([
    [{}, { goal_id: null, area: null }],
    [
      { dueDate: "2026-12-01", dueTime: "10:00" },
      { goal_id: null, area: null, due_date: "2026-12-01", due_time: "10:00" },
    ],
    // A time without a date field is left out, so the text's date and time stay in charge.
    [{ dueTime: "10:00" }, { goal_id: null, area: null }],
    [
      { priority: "0", goalId: "g", area: "health" },
      { goal_id: "g", area: "health", priority: 0 },
    ],
  ])("%j gives %j", (fields, expected) => {
    expect(quickAddFields({ ...EMPTY_ENTRY_FIELDS, ...fields })).toEqual(expected);
  });

  it("keeps goal and area after an entry and clears the rest", () => {
    expect(
      fieldsAfterEntry({
        dueDate: "2026-12-01",
        dueTime: "10:00",
        priority: "3",
        goalId: "g",
        area: "career",
      }),
    ).toEqual({ ...EMPTY_ENTRY_FIELDS, goalId: "g", area: "career" });
  });
});

describe("choices and filter", () => {
  const goals: Goal[] = [
    testGoal({ id: "d", level: "decade", title: "А" }),
    testGoal({ id: "m2", level: "month", title: "Б" }),
    testGoal({ id: "m1", level: "month", title: "А" }),
    testGoal({ id: "q", level: "quarter", title: "В" }),
    testGoal({ id: "done", level: "month", title: "Г", status: "done" }),
  ];

  it("offers active goals by horizon and title, plus the task's own goal whatever its status", () => {
    expect(goalChoices(goals).map((g) => g.id)).toEqual(["m1", "m2", "q", "d"]);
    expect(goalChoices(goals, "done").map((g) => g.id)).toEqual(["m1", "m2", "done", "q", "d"]);
  });

  it("offers startup only to a task that has it", () => {
    expect(areaChoices()).not.toContain("startup");
    expect(areaChoices("startup")).toContain("startup");
  });

  it("shows chips for the areas present, in area order, and No area last", () => {
    const tasks = [task({ area: "personal" }), task({ area: null }), task({ area: "health" })];
    expect(areaFilterChips(tasks)).toEqual(["all", "health", "personal", "none"]);
    expect(areaFilterChips([task({ area: "career" })])).toEqual(["all", "career"]);
    expect(filterByArea(tasks, "none")).toEqual([tasks[1]]);
    expect(filterByArea(tasks, "health")).toEqual([tasks[2]]);
    expect(filterByArea(tasks, "all")).toBe(tasks);
  });
});

describe("edit dialog", () => {
  const form: EditForm = {
    title: "  Отчёт ",
    dueDate: "",
    dueTime: "10:00",
    priority: 2,
    goalId: null,
    area: "career",
    note: "   ",
  };

  it("trims, drops a blank note and a time without a date, and refuses a blank title", () => {
    expect(editPatch(form)).toEqual({
      title: "Отчёт",
      note: null,
      due_date: null,
      due_time: null,
      priority: 2,
      goal_id: null,
      area: "career",
    });
    expect(editPatch({ ...form, dueDate: "2026-12-01" })).toMatchObject({
      due_date: "2026-12-01",
      due_time: "10:00",
    });
    expect(editPatch({ ...form, title: "  " })).toBeNull();
  });
});

describe("due label", () => {
  const today = "2026-11-27";
  it.each<[Partial<Parameters<typeof task>[0]>, ReturnType<typeof dueLabel>]>([
    [{ due_date: null }, null],
    [{ due_date: today }, null],
    [
      { due_date: today, due_time: "09:00" },
      { date: null, withYear: false, time: "09:00", overdue: false },
    ],
    [
      { due_date: "2026-11-20" },
      { date: "2026-11-20", withYear: false, time: null, overdue: true },
    ],
    [
      { due_date: "2026-11-20", status: "done" },
      { date: "2026-11-20", withYear: false, time: null, overdue: false },
    ],
    [
      { due_date: "2027-01-02", due_time: "08:30" },
      { date: "2027-01-02", withYear: true, time: "08:30", overdue: false },
    ],
  ])("%j", (fields, label) => {
    expect(dueLabel(task(fields), today)).toEqual(label);
  });
});
