import { describe, expect, it } from "vitest";
import { isScheduledOn, readSchedule, scheduleJson } from "./schedule";
import type { Schedule } from "./model";
import { yearGrid } from "./yearGrid";

describe("reading a stored schedule", () => {
  it.each([
    ["daily", null, { type: "daily" }],
    ["weekdays", "[1,3,5]", { type: "weekdays", days: [1, 3, 5] }],
    ["weekdays", "[5,1,1,3]", { type: "weekdays", days: [1, 3, 5] }],
    ["weekdays", '[0,8,2.5,"3",4,null]', { type: "weekdays", days: [4] }],
    ["weekdays", '{"days":[1]}', { type: "weekdays", days: [] }],
    ["weekdays", "not json", { type: "weekdays", days: [] }],
    ["weekdays", null, { type: "weekdays", days: [] }],
    ["times_per_week", '{"times":5}', { type: "times_per_week", times: 5 }],
    ["times_per_week", '{"times":9}', { type: "times_per_week", times: 3 }],
    ["times_per_week", '{"times":2.5}', { type: "times_per_week", times: 3 }],
    ["times_per_week", "[5]", { type: "times_per_week", times: 3 }],
    ["times_per_week", "{", { type: "times_per_week", times: 3 }],
  ] as const)("%s %s", (type, json, expected) => {
    expect(readSchedule(type, json)).toEqual(expected);
  });

  it.each([
    [{ type: "daily" }, null],
    [{ type: "weekdays", days: [5, 1, 3] }, "[1,3,5]"],
    [{ type: "times_per_week", times: 4 }, '{"times":4}'],
  ] as const)("stores %j as %s", (schedule, json) => {
    expect(scheduleJson(schedule as Schedule)).toBe(json);
  });

  it("is due on chosen weekdays only; daily and times-per-week habits every day", () => {
    const tuesday = "2025-01-07";
    expect(isScheduledOn({ type: "weekdays", days: [1, 3, 5] }, tuesday)).toBe(false);
    expect(isScheduledOn({ type: "weekdays", days: [2] }, tuesday)).toBe(true);
    expect(isScheduledOn({ type: "daily" }, tuesday)).toBe(true);
    expect(isScheduledOn({ type: "times_per_week", times: 1 }, tuesday)).toBe(true);
  });
});

describe("the year grid", () => {
  // Thursday 2025-01-02: its week ends on Sunday the 5th; the grid starts 370 days before that.
  const grid = yearGrid(
    { type: "weekdays", days: [1, 3, 5] },
    new Set(["2024-12-30", "2023-12-31"]),
    "2025-01-02",
  );

  it("has 53 Monday-first weeks ending with today's week", () => {
    expect(grid).toHaveLength(53);
    expect(grid.every((column) => column.length === 7)).toBe(true);
    expect(grid[0]![0]!.date).toBe("2024-01-01");
    expect(grid[52]![6]!.date).toBe("2025-01-05");
  });

  it("fills ticked days, shades scheduled and rest days, and leaves the future empty", () => {
    const last = grid[52]!.map((cell) => cell.state);
    // Mon 30 ticked, Tue 31 rest, Wed 1 scheduled, Thu 2 (today) rest, Fri–Sun after today.
    expect(last).toEqual(["done", "rest", "scheduled", "rest", "future", "future", "future"]);
    // A tick before the grid's first day does not appear.
    expect(grid.flat().filter((cell) => cell.state === "done")).toHaveLength(1);
  });
});
