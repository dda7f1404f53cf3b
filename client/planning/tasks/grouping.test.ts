import { describe, expect, it } from "vitest";
import { groupOf, groupTasks } from "./grouping";
import type { Task, TaskGroup } from "./model";
import { dropOnGroup, type TaskDrop } from "./taskDrop";
import { testTask as task } from "./testTasks";

const TODAY = "2026-11-27";

describe("groups", () => {
  it.each<[Partial<Task>, TaskGroup]>([
    [{ status: "done", due_date: "2026-11-01" }, "done"],
    [{}, "someday"],
    [{ due_date: "2026-11-26" }, "overdue"],
    [{ due_date: TODAY }, "today"],
    [{ due_date: "2026-11-28" }, "tomorrow"],
    [{ due_date: "2026-11-29" }, "later"],
    [{ due_date: "2027-01-01" }, "later"],
  ])("%j is in %s", (fields, group) => {
    expect(groupOf(task(fields), TODAY)).toBe(group);
    expect(groupTasks([task(fields)], TODAY)[group]).toHaveLength(1);
  });

  it("orders by date, then timed before untimed, then priority, then sort", () => {
    const tasks = [
      task({ id: "untimed-high", due_date: "2026-11-30", priority: 3 }),
      task({ id: "undated", due_date: null }),
      task({ id: "late-time", due_date: "2026-11-30", due_time: "18:00" }),
      task({ id: "early-time", due_date: "2026-11-30", due_time: "09:00" }),
      task({ id: "untimed-low-sort1", due_date: "2026-11-30", sort: 1 }),
      task({ id: "untimed-low-sort0", due_date: "2026-11-30", sort: 0 }),
      task({ id: "earlier-day", due_date: "2026-11-29", due_time: "23:00" }),
    ];
    expect(groupTasks(tasks, TODAY).later.map((t) => t.id)).toEqual([
      "earlier-day",
      "early-time",
      "late-time",
      "untimed-high",
      "untimed-low-sort0",
      "untimed-low-sort1",
    ]);
  });

  it("puts the most recently completed done task first, whatever its date", () => {
    const done = [
      task({
        id: "old",
        status: "done",
        done_at: "2026-11-20T10:00:00.000Z",
        due_date: "2026-01-01",
      }),
      task({
        id: "new",
        status: "done",
        done_at: "2026-11-26T10:00:00.000Z",
        due_date: "2026-12-01",
      }),
    ];
    expect(groupTasks(done, TODAY).done.map((t) => t.id)).toEqual(["new", "old"]);
  });
});

describe("dropping a task on a group", () => {
  const open = (due_date: string | null, due_time: string | null = null) =>
    task({ due_date, due_time });
  const done = (due_date: string | null, due_time: string | null = null) =>
    task({ status: "done", done_at: "2026-11-26T10:00:00.000Z", due_date, due_time });
  const reopen = { status: "open", done_at: null } as const;

  it.each<[string, Task, TaskGroup, TaskDrop]>([
    ["overdue takes no drops", open("2026-11-29"), "overdue", { kind: "none" }],
    ["done completes", open(TODAY), "done", { kind: "complete" }],
    ["done again does nothing", done(TODAY), "done", { kind: "none" }],
    [
      "today sets today, time stays",
      open("2026-11-30", "10:00"),
      "today",
      { kind: "update", patch: { due_date: TODAY } },
    ],
    ["today on today writes nothing", open(TODAY), "today", { kind: "none" }],
    ["tomorrow", open(null), "tomorrow", { kind: "update", patch: { due_date: "2026-11-28" } }],
    ["later keeps a date after tomorrow", open("2026-12-02"), "later", { kind: "none" }],
    [
      "later moves tomorrow on a day",
      open("2026-11-28"),
      "later",
      { kind: "update", patch: { due_date: "2026-11-29" } },
    ],
    [
      "later moves an overdue task",
      open("2026-11-01"),
      "later",
      { kind: "update", patch: { due_date: "2026-11-29" } },
    ],
    [
      "later dates an undated task",
      open(null),
      "later",
      { kind: "update", patch: { due_date: "2026-11-29" } },
    ],
    [
      "someday clears date and time",
      open(TODAY, "09:00"),
      "someday",
      { kind: "update", patch: { due_date: null, due_time: null } },
    ],
    ["someday on an undated task", open(null), "someday", { kind: "none" }],
    ["a done task is reopened first", done(TODAY), "today", { kind: "update", patch: reopen }],
    [
      "a done task is reopened and moved",
      done("2026-11-20", "08:00"),
      "tomorrow",
      { kind: "update", patch: { ...reopen, due_date: "2026-11-28" } },
    ],
  ])("%s", (_case, dragged, group, effect) => {
    expect(dropOnGroup(dragged, group, TODAY)).toEqual(effect);
  });
});
