import { describe, expect, it } from "vitest";
import { budgetAlert, budgetMonth, budgetState, limitsToCopy } from "./budgets";
import { rateTableOf } from "./rates";

const rates = rateTableOf([
  { date: "2026-03-01", quote: "RUB", rate: 100 },
  { date: "2026-03-01", quote: "EUR", rate: 0.5 },
]);

describe("budgetState", () => {
  it.each([
    [0, 0, 0, "ok"],
    [7999, 10000, 79.99, "ok"],
    [8000, 10000, 80, "warn"],
    [9999, 10000, 99.99, "warn"],
    [10000, 10000, 100, "over"],
    [15000, 10000, 150, "over"],
  ])("%d of %d → %d %s", (spent, limit, pct, state) => {
    const result = budgetState(spent, limit);
    expect(result.state).toBe(state);
    expect(result.pct).toBeCloseTo(pct, 9);
  });
});

const categories = [
  { id: "cafe", kind: "expense", parent_id: null, archived: false },
  { id: "coffee", kind: "expense", parent_id: "cafe", archived: false },
  { id: "transport", kind: "expense", parent_id: null, archived: false },
  { id: "old", kind: "expense", parent_id: null, archived: true },
  { id: "salary", kind: "income", parent_id: null, archived: false },
];
const tx = (category_id: string, amount_minor: number, currency = "RUB", date = "2026-03-10") => ({
  kind: "expense",
  category_id,
  amount_minor,
  currency,
  date,
});

describe("budget check after an expense", () => {
  const budgets = [
    { category_id: "cafe", month: "2026-03", amount_minor: 1000000, currency: "RUB" },
  ];
  it("warns at 80 %, reports 100 % as exceeded and ignores subcategories", () => {
    expect(budgetAlert("cafe", "2026-03-10", budgets, [tx("cafe", 800000)], rates)).toEqual({
      state: "warn",
      pct: 80,
    });
    expect(
      budgetAlert("cafe", "2026-03-10", budgets, [tx("cafe", 800000), tx("cafe", 200000)], rates),
    ).toEqual({ state: "over", pct: 100 });
    expect(
      budgetAlert("cafe", "2026-03-10", budgets, [tx("cafe", 100000), tx("coffee", 900000)], rates),
    ).toBeNull();
    expect(budgetAlert("coffee", "2026-03-10", budgets, [tx("coffee", 900000)], rates)).toBeNull();
  });

  it("converts into the budget's currency and counts a missing rate as 0", () => {
    // 40 EUR = 80 USD = 8000 RUB of a 10 000 RUB budget; an EUR expense before any rate counts 0.
    expect(
      budgetAlert(
        "cafe",
        "2026-03-10",
        budgets,
        [tx("cafe", 4000, "EUR"), tx("cafe", 999999, "EUR", "2026-02-28")],
        rates,
      ),
    ).toEqual({ state: "warn", pct: 80 });
  });
});

describe("budgetMonth", () => {
  it("rows of live top-level expense categories, children counted, plan and actual in the main currency", () => {
    const month = budgetMonth(
      "2026-03",
      categories,
      [tx("cafe", 300000), tx("coffee", 100000), tx("transport", 500), tx("cafe", 5000, "PLN")],
      [
        { category_id: "cafe", month: "2026-03", amount_minor: 5000, currency: "EUR" },
        { category_id: "transport", month: "2026-04", amount_minor: 100, currency: "RUB" },
      ],
      "RUB",
      rates,
    );
    expect(month.rows.map((row) => [row.categoryId, row.spent, row.state, row.uncounted])).toEqual([
      ["cafe", 2000, "ok", 1], // 4000 RUB = 40 USD = 20 EUR of 50 EUR; PLN has no rate
      ["transport", 500, "ok", 0],
    ]);
    expect(month.rows[0]!.pct).toBe(40);
    // The PLN expense is said to be left out, not silently dropped.
    expect(month).toMatchObject({ plan: 1000000, actual: 400000, left: 600000, uncounted: 1 });
  });

  it("copies only last month's limits of categories without one", () => {
    const previous = [
      { category_id: "cafe", month: "2026-02", amount_minor: 100, currency: "RUB" },
      { category_id: "transport", month: "2026-02", amount_minor: 200, currency: "EUR" },
    ];
    const current = [{ category_id: "cafe", month: "2026-03", amount_minor: 300, currency: "RUB" }];
    expect(limitsToCopy("2026-03", previous, current)).toEqual([
      { category_id: "transport", month: "2026-03", amount_minor: 200, currency: "EUR" },
    ]);
    expect(limitsToCopy("2026-03", previous.slice(0, 1), current)).toEqual([]);
  });
});
