import { describe, expect, it } from "vitest";
import { goalPeriod, parseLinkedSource, planLinkedRefresh } from "./linkedSources";

describe("linked source keys", () => {
  it.each([
    ["weight", { kind: "weight" }],
    ["swim_m", { kind: "swim_m" }],
    ["income_total", { kind: "income_total" }],
    ["business_profit:b1", { kind: "business_profit", id: "b1" }],
    ["weight:1", null],
    ["income_total:x", null],
    ["expense_category", null],
    ["expense_category:", null],
    ["steps", null],
    ["", null],
  ])("%s", (key, expected) => {
    expect(parseLinkedSource(key)).toEqual(expected);
  });
});

describe("goal period", () => {
  it("runs from the local creation day to the due date, or to today", () => {
    const created = "2025-01-09T22:30:00.000Z"; // 01:30 on the 10th in Moscow
    expect(
      goalPeriod({ created_at: created, due_date: null }, "2025-02-01", "Europe/Moscow"),
    ).toEqual({
      from: "2025-01-10",
      to: "2025-02-01",
    });
    expect(
      goalPeriod({ created_at: created, due_date: "2025-03-01" }, "2025-02-01", "UTC"),
    ).toEqual({
      from: "2025-01-09",
      to: "2025-03-01",
    });
  });
});

describe("linked value refresh", () => {
  it("updates only goals whose two-decimal value changed; null equals only null", () => {
    const goals = [
      { id: "same", current_value: 82.35 },
      { id: "rounded-same", current_value: 10.01 },
      { id: "gone", current_value: 80 },
      { id: "appeared", current_value: null },
      { id: "still-missing", current_value: null },
      { id: "not-computed", current_value: 5 },
    ];
    const computed = new Map<string, number | null>([
      ["same", 82.35],
      ["rounded-same", 10.005],
      ["gone", null],
      ["appeared", 0],
      ["still-missing", null],
    ]);
    expect(planLinkedRefresh(goals, computed)).toEqual([
      { id: "gone", current_value: null },
      { id: "appeared", current_value: 0 },
    ]);
  });
});
