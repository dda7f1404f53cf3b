import { describe, expect, it } from "vitest";
import {
  canSave,
  draftOf,
  habitValuesOf,
  reminderOf,
  timesPerWeek,
  toggledWeekday,
} from "./habitForm";

const fresh = draftOf(null);

describe("the habit dialog", () => {
  it("starts a new habit daily, Monday to Friday when switched to weekdays, 3 a week, streaks on", () => {
    expect(fresh).toMatchObject({
      scheduleType: "daily",
      weekdays: [1, 2, 3, 4, 5],
      times: "3",
      streaks: true,
    });
  });

  it.each([
    ["a blank name", { title: "  " }, false],
    ["a name", { title: "Вода" }, true],
    ["weekdays with none chosen", { title: "Вода", scheduleType: "weekdays", weekdays: [] }, false],
    ["weekdays with one chosen", { title: "Вода", scheduleType: "weekdays", weekdays: [7] }, true],
  ] as const)("save with %s: %s", (_name, change, allowed) => {
    expect(canSave({ ...fresh, ...change })).toBe(allowed);
  });

  it.each([
    ["5", 5],
    ["0", 1],
    ["12", 7],
    ["2.5", 3],
    ["", 3],
    ["три", 3],
  ])("reads times a week %j as %d", (text, times) => {
    expect(timesPerWeek(text)).toBe(times);
  });

  it.each([
    ["07:30", "07:30"],
    ["", null],
    ["7:30", null],
    ["24:00", null],
    ["12:60", null],
  ])("stores the reminder %j as %j", (text, stored) => {
    expect(reminderOf(text)).toBe(stored);
  });

  it("writes trimmed texts, the sorted weekday list and no schedule text for a daily habit", () => {
    const weekdays = {
      ...fresh,
      title: " Прогулка ",
      min: "  ",
      scheduleType: "weekdays" as const,
      weekdays: toggledWeekday([5, 1], 3),
      goalId: "g1",
      remind: "21:00",
    };
    expect(habitValuesOf(weekdays, true)).toEqual({
      title: "Прогулка",
      min_version: null,
      schedule_type: "weekdays",
      schedule_json: "[1,3,5]",
      goal_id: "g1",
      remind_at: "21:00",
      streaks_enabled: true,
      archived: true,
    });
    expect(habitValuesOf({ ...fresh, title: "A", min: " 5 минут " }, false)).toMatchObject({
      min_version: "5 минут",
      schedule_json: null,
      goal_id: null,
      remind_at: null,
    });
    expect(
      habitValuesOf({ ...fresh, title: "A", scheduleType: "times_per_week", times: "9" }, false)
        .schedule_json,
    ).toBe('{"times":7}');
  });
});
