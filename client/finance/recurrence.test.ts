import { describe, expect, it } from "vitest";
import {
  firstDueDate,
  matchRule,
  monthlyEquivalent,
  nextDateOnSave,
  nextOccurrence,
  type Period,
  readRemindDays,
} from "./recurrence";

describe("nextOccurrence", () => {
  it.each<[Period, string, string, string]>([
    ["monthly", "2026-01-31", "2026-01-31", "2026-02-28"],
    ["monthly", "2026-01-31", "2026-02-28", "2026-03-31"],
    ["monthly", "2026-01-31", "2026-04-30", "2026-05-31"],
    ["monthly", "2026-01-31", "2028-01-31", "2028-02-29"],
    ["monthly", "2026-01-31", "2025-12-01", "2026-01-31"], // before the anchor
    ["monthly", "2026-03-15", "2026-12-20", "2027-01-15"],
    ["yearly", "2024-02-29", "2024-02-29", "2025-02-28"],
    ["yearly", "2024-02-29", "2027-02-28", "2028-02-29"],
    ["yearly", "2024-02-29", "2025-06-01", "2026-02-28"],
    ["weekly", "2026-03-02", "2026-03-04", "2026-03-09"],
    ["weekly", "2026-03-02", "2026-03-09", "2026-03-16"],
    ["weekly", "2026-03-02", "2026-02-01", "2026-03-02"],
  ])("%s from %s after %s → %s", (period, anchor, after, next) => {
    expect(nextOccurrence(period, anchor, after)).toBe(next);
  });
});

describe("first due date and the date kept on save", () => {
  it.each<[string, string]>([
    ["2026-01-15", "2026-04-15"],
    ["2026-01-25", "2026-03-25"],
    ["2026-03-20", "2026-03-20"],
    ["2026-05-01", "2026-05-01"],
  ])("a monthly rule anchored %s, created 2026-03-20, starts %s", (anchor, next) => {
    expect(firstDueDate("monthly", anchor, "2026-03-20")).toBe(next);
  });

  it("keeps next_date unless anchor or period change", () => {
    const stored = {
      anchor_date: "2026-01-15",
      period: "monthly" as const,
      next_date: "2026-02-15",
    };
    expect(nextDateOnSave(stored, "monthly", "2026-01-15", "2026-03-20")).toBe("2026-02-15");
    expect(nextDateOnSave(stored, "weekly", "2026-01-15", "2026-03-20")).toBe("2026-03-19");
    expect(nextDateOnSave(stored, "monthly", "2026-01-16", "2026-03-20")).toBe("2026-03-16");
    expect(nextDateOnSave(null, "monthly", "2026-01-15", "2026-03-20")).toBe("2026-03-15");
  });

  it.each<[Period, string, string, string]>([
    // A rent set up on the 20th for the 15th: this month's payment is due at once.
    ["monthly", "2026-03-15", "2026-03-20", "2026-03-15"],
    ["monthly", "2026-01-31", "2026-03-20", "2026-02-28"],
    ["monthly", "2026-03-20", "2026-03-20", "2026-03-20"],
    ["monthly", "2026-04-01", "2026-03-20", "2026-04-01"],
    ["weekly", "2020-01-01", "2026-03-20", "2026-03-18"],
    ["yearly", "2024-02-29", "2026-03-20", "2026-02-28"],
    ["yearly", "2025-12-01", "2026-03-20", "2025-12-01"],
  ])("a new %s rule anchored %s on %s offers %s first", (period, anchor, today, due) => {
    expect(nextDateOnSave(null, period, anchor, today)).toBe(due);
  });
});

describe("monthlyEquivalent", () => {
  const rule = {
    kind: "expense" as const,
    period: "monthly" as Period,
    amount_minor: 100000,
    currency: "RUB",
    active: true,
  };
  it("counts active expense rules in the main currency, weekly × 52 ÷ 12 and yearly ÷ 12", () => {
    expect(monthlyEquivalent([{ ...rule, period: "weekly" }], "RUB")).toBe(433333);
    expect(
      monthlyEquivalent(
        [
          rule,
          { ...rule, period: "yearly", amount_minor: 1200006 },
          { ...rule, currency: "EUR" },
          { ...rule, active: false },
          { ...rule, kind: "income" },
        ],
        "RUB",
      ),
    ).toBe(100000 + 100001);
  });
});

describe("matchRule and reminder days", () => {
  it("takes the first rule whose trimmed pattern occurs, ignoring case", () => {
    const rules = [
      { pattern: "  ", category_id: "blank" },
      { pattern: " YANDEX ", category_id: "taxi" },
      { pattern: "yandex eda", category_id: "food" },
    ];
    expect(matchRule(rules, "Payment Yandex Eda 12")).toBe("taxi");
    expect(matchRule(rules, "Coffee")).toBeNull();
  });

  it.each([
    ["3", 3],
    ["20", 14],
    ["-2", 0],
    ["x", 0],
    ["", 0],
  ])("reads %s as %d", (text, days) => {
    expect(readRemindDays(text)).toBe(days);
  });
});
