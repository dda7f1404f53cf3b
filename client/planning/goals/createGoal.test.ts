import { describe, expect, it } from "vitest";
import { createDialogDefaults, validateNewGoal } from "./createGoal";
import { makeGoal } from "./testGoals";

describe("create dialog", () => {
  it.each([
    [
      "plain",
      {},
      { level: "month", area: "personal", levels: ["decade", "year", "quarter", "month"] },
    ],
    ["at a level", { level: "decade" }, { level: "decade", area: "personal" }],
    [
      "under a year goal: its area and the levels below",
      { parent: makeGoal({ id: "p", level: "year", area: "finance" }), level: "quarter" },
      { level: "quarter", area: "finance", levels: ["quarter", "month"] },
    ],
    [
      "a requested level not below the parent falls to the next lower",
      { parent: makeGoal({ id: "p", level: "quarter", area: "startup" }), level: "decade" },
      { level: "month", area: "personal", levels: ["month"] },
    ],
  ] as const)("%s", (_name, request, expected) => {
    expect(createDialogDefaults(request)).toMatchObject(expected);
  });

  it("creates nothing without a title and keeps the parent link", () => {
    expect(validateNewGoal({ title: " ", level: "month", area: "health", due_date: "" })).toEqual({
      ok: false,
      errors: { title: "required" },
    });
    const parent = makeGoal({ id: "p", level: "year" });
    expect(
      validateNewGoal({
        title: " Run ",
        level: "month",
        area: "health",
        due_date: "2025-05-01",
        parent,
      }),
    ).toEqual({
      ok: true,
      values: {
        title: "Run",
        level: "month",
        area: "health",
        due_date: "2025-05-01",
        parent_id: "p",
      },
    });
  });
});
