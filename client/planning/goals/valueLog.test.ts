import { describe, expect, it } from "vitest";
import { makeGoal } from "./testGoals";
import { readValueEntry, valueSummary } from "./valueLog";

describe("value log", () => {
  it.each([
    [
      "a comma decimal",
      "2025-03-01",
      "7,5",
      " ",
      { ok: true, entry: { date: "2025-03-01", value: 7.5, note: null } },
    ],
    [
      "a note is trimmed",
      "2025-03-01",
      "1 500",
      " утро ",
      { ok: true, entry: { date: "2025-03-01", value: 1500, note: "утро" } },
    ],
    [
      "a blank value",
      "2025-03-01",
      "  ",
      "",
      { ok: false, problem: "value", failure: { ok: false, reason: "empty" } },
    ],
    [
      "a word",
      "2025-03-01",
      "eighty",
      "",
      { ok: false, problem: "value", failure: { ok: false, reason: "not_a_number" } },
    ],
    ["no date", "", "3", "", { ok: false, problem: "no_date" }],
  ])("%s", (_name, date, value, note, expected) => {
    expect(readValueEntry(date, value, note)).toEqual(expected);
  });

  it("refuses an English thousands comma instead of logging 1.5", () => {
    expect(readValueEntry("2025-03-01", "1,500", "", "en")).toMatchObject({
      ok: false,
      failure: { reason: "ambiguous_separator" },
    });
    expect(readValueEntry("2025-03-01", "1,5", "", "en")).toMatchObject({ entry: { value: 1.5 } });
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
