import { describe, expect, it } from "vitest";
import { rateTableOf } from "./rates";
import {
  byCategory,
  formatChange,
  lastMonths,
  monthlyTotals,
  monthReport,
  ringSlices,
} from "./reports";

const rates = rateTableOf([
  { date: "2026-02-01", quote: "RUB", rate: 100 },
  { date: "2026-03-05", quote: "EUR", rate: 0.5 },
]);
const categories = [
  { id: "cafe", parent_id: null },
  { id: "coffee", parent_id: "cafe" },
  { id: "transport", parent_id: null },
  { id: "salary", parent_id: null },
];
const item = (
  kind: "income" | "expense",
  category_id: string,
  amount_minor: number,
  date = "2026-03-10",
  currency = "RUB",
) => ({ kind, category_id, amount_minor, currency, date });

// A hand-made ledger: March and the February before it.
const ledger = [
  item("expense", "cafe", 300000),
  item("expense", "coffee", 100000),
  item("expense", "transport", 200000),
  item("expense", "transport", 1000, "2026-03-01", "EUR"), // before EUR's first rate
  item("expense", "transport", 500, "2026-03-31", "EUR"), // 5 EUR = 10 USD = 1000 RUB
  item("income", "salary", 1000000, "2026-03-31"),
  item("income", "salary", 5000, "2026-03-31", "USD"),
  item("expense", "cafe", 500000, "2026-02-10"),
  item("expense", "transport", 200000, "2026-02-28"),
];

describe("monthReport", () => {
  it("folds subcategories into their parent and compares with the previous month", () => {
    const report = monthReport("2026-03", ledger, categories, "RUB", rates);
    expect(report.totals).toEqual({
      income: 1500000,
      expense: 700000,
      balance: 800000,
      missingFx: 1,
      tooLarge: 0,
    });
    expect(report.expenses.map((row) => [row.category_id, row.amount, row.change])).toEqual([
      ["cafe", 400000, -20],
      ["transport", 300000, 50],
    ]);
    expect(report.income).toEqual([{ category_id: "salary", amount: 1500000, share: 1 }]);
  });

  it("shares add up and round as whole percentages", () => {
    const rows = byCategory(
      [
        item("expense", "cafe", 300000),
        item("expense", "coffee", 100000),
        item("expense", "transport", 200000),
      ],
      "expense",
      "RUB",
      rates,
      (id) => (id === "coffee" ? "cafe" : id),
    );
    expect(rows.map((row) => [row.category_id, row.amount, Math.round(row.share * 100)])).toEqual([
      ["cafe", 400000, 67],
      ["transport", 200000, 33],
    ]);
    expect(byCategory([], "expense", "RUB", rates)).toEqual([]);
  });

  it.each([
    [null, "—"],
    [-20, "\u221220\u00a0%"],
    [50, "+50\u00a0%"],
    [0, "0\u00a0%"],
  ])("formats a change of %s as %s", (change, text) => {
    expect(formatChange(change)).toBe(text);
  });

  it("keeps seven slices and one holding the rest", () => {
    const rows = [9, 8, 7, 6, 5, 4, 3, 2, 1].map((amount) => ({ amount }));
    expect(ringSlices(rows)).toEqual({ rows: rows.slice(0, 7), other: 3 });
    expect(ringSlices(rows.slice(0, 7)).other).toBeNull();
  });
});

describe("trend", () => {
  it("covers April to March across the year and shows empty months as zeros", () => {
    const months = lastMonths("2026-03", 12);
    expect(months[0]).toBe("2025-04");
    expect(months[11]).toBe("2026-03");
    expect(months).toHaveLength(12);
    const rows = monthlyTotals(ledger, months, "RUB", rates);
    expect(rows[0]).toEqual({
      month: "2025-04",
      income: 0,
      expense: 0,
      balance: 0,
      missingFx: 0,
      tooLarge: 0,
    });
    expect(rows[10]).toMatchObject({ month: "2026-02", expense: 700000, balance: -700000 });
    expect(rows[11]).toMatchObject({ month: "2026-03", balance: 800000, missingFx: 1 });
  });
});
