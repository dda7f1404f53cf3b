import { describe, expect, it } from "vitest";
import { dueToday, type HabitList, listWithCheck, loadHabitList } from "./habitList";
import type { Habit } from "./model";

const habit = (id: string, more: Partial<Habit> = {}): Habit => ({
  id,
  title: id,
  min_version: null,
  schedule_type: "daily",
  schedule_json: null,
  goal_id: null,
  remind_at: null,
  streaks_enabled: true,
  archived: false,
  sort: 1,
  created_at: "2025-01-01T08:00:00.000Z",
  updated_at: "2025-01-01T08:00:00.000Z",
  ...more,
});

describe("the habit list", () => {
  // Wednesday 2025-01-08.
  const today = "2025-01-08";

  it("asks for the ticks of the 371 days up to today and computes each habit's statistics", async () => {
    const asked: unknown[] = [];
    const list = await loadHabitList(
      {
        list: async () => [
          habit("walk"),
          habit("swim", { schedule_type: "weekdays", schedule_json: "[2]" }),
        ],
        doneSince: async (from, until) => {
          asked.push([from, until]);
          return new Map([["walk", new Set(["2025-01-06", "2025-01-07"])]]);
        },
      },
      false,
      today,
    );
    expect(asked).toEqual([["2024-01-04", today]]);
    expect(list.items.map((item) => [item.habit.id, item.stats.streak, item.ticked.size])).toEqual([
      ["walk", 2, 2],
      ["swim", 0, 0],
    ]);
    // Tuesdays only: not due on a Wednesday.
    expect(dueToday(list).map((item) => item.habit.id)).toEqual(["walk"]);
  });

  it("applies a tick or an untick to one habit before the write lands", async () => {
    const list: HabitList = await loadHabitList(
      { list: async () => [habit("walk"), habit("read")], doneSince: async () => new Map() },
      false,
      today,
    );
    const ticked = listWithCheck(list, "walk", today, true);
    expect(ticked.items.map((item) => [item.stats.streak, item.stats.doneToday])).toEqual([
      [1, true],
      [0, false],
    ]);
    expect(ticked.items[1]).toBe(list.items[1]);
    expect(listWithCheck(ticked, "walk", today, false).items[0]!.stats.streak).toBe(0);
  });
});
