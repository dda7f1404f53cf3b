import { describe, expect, it } from "vitest";
import { makeGoal } from "./testGoals";
import { readValueEntry, valueSummary } from "./valueLog";

describe("value log", () => {
  it.each([
    ["a comma decimal", "2025-03-01", "7,5", " ", { date: "2025-03-01", value: 7.5, note: null }],
    [
      "a note is trimmed",
      "2025-03-01",
      "3",
      " утро ",
      { date: "2025-03-01", value: 3, note: "утро" },
    ],
    ["a blank value", "2025-03-01", "  ", "", null],
    ["not a number", "2025-03-01", "abc", "", null],
    ["no date", "", "3", "", null],
  ])("%s", (_name, date, value, note, expected) => {
    expect(readValueEntry(date, value, note)).toEqual(expected);
  });

  it("sums for a target goal and averages to one decimal for an average goal", () => {
    const values = [{ value: 7 }, { value: 8 }, { value: 8 }];
    expect(
      valueSummary(
        makeGoal({ id: "t", goal_type: "target", target_value: 100, metric_unit: "km" }),
        values,
      ),
    ).toEqual({
      key: "goals.values.sum",
      amount: 23,
      target: 100,
      unit: "km",
    });
    expect(
      valueSummary(makeGoal({ id: "a", goal_type: "average", target_value: null }), values),
    ).toMatchObject({
      key: "goals.values.avg",
      amount: 7.7,
      target: null,
      unit: "",
    });
    expect(valueSummary(makeGoal({ id: "a", goal_type: "average" }), [])?.amount).toBeNull();
  });
});
