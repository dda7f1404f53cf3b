import { afterEach, beforeEach, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createFinanceReads } from "./financeReads";
import { createFinanceRepository } from "./financeRepository";

let db: TestDatabase;
beforeEach(async () => {
  db = await openMigratedDatabase();
});
afterEach(() => db.close());

it("sums income and a category's expenses with its children, converted at their own dates", async () => {
  const finance = createFinanceRepository(db.adapter);
  await finance.ensureDefaults("RUB");
  await finance.saveRates([
    { date: "2026-03-01", quote: "RUB", rate: "100" },
    { date: "2026-03-01", quote: "EUR", rate: "0.5" },
  ]);
  const child = await finance.categories.create({
    kind: "expense",
    name: "Кофе",
    parent_id: "def-cat-2",
    archived: 1,
  });
  const add = (
    kind: "income" | "expense",
    category_id: string,
    amount_minor: number,
    currency: string,
    date: string,
  ) => finance.addTransaction({ kind, category_id, amount_minor, currency, date });
  await add("income", "def-cat-13", 100000, "RUB", "2026-03-05");
  await add("income", "def-cat-14", 1000, "EUR", "2026-03-06"); // 20 USD = 2000 RUB
  await add("income", "def-cat-14", 1000, "EUR", "2026-02-27"); // before the first rate: left out
  await add("income", "def-cat-13", 100000, "RUB", "2026-04-01"); // after the period
  await add("expense", "def-cat-2", 12345, "RUB", "2026-03-05");
  await add("expense", child.id, 100, "USD", "2026-03-05"); // 1 USD = 100 RUB
  await add("expense", "def-cat-3", 99999, "RUB", "2026-03-05");
  const deleted = await add("expense", "def-cat-2", 777, "RUB", "2026-03-05");
  await finance.transactions.softDelete(deleted.id);

  const reads = createFinanceReads(db.adapter, async () => "RUB");
  expect(await reads.incomeTotal("2026-02-01", "2026-03-31")).toBe(3000);
  expect(await reads.expenseCategoryTotal("def-cat-2", "2026-03-01", "2026-03-31")).toBe(223.45);
  // Every expense category, the deleted transaction left out.
  expect(await reads.expenseTotal("2026-03-01", "2026-03-31")).toBe(1223.44);
  expect(await reads.mainCurrency()).toBe("RUB");
  const inEuro = createFinanceReads(db.adapter, async () => "EUR");
  expect(await inEuro.incomeTotal("2026-03-01", "2026-03-31")).toBe(15);
  // The rates of a range: the ones within it and the last before it, which stays valid.
  await finance.saveRates([
    { date: "2026-01-10", quote: "EUR", rate: "0.8" },
    { date: "2026-04-10", quote: "EUR", rate: "0.9" },
  ]);
  const window = await reads.ratesFor("2026-02-01", "2026-03-31");
  expect(
    ["2026-02-15", "2026-03-02", "2026-04-20"].map((date) => window.usdRate("EUR", date)),
  ).toEqual([0.8, 0.5, 0.5]); // the April rate lies outside the range: not read
  expect(window.latestDate()).toBe("2026-03-01");
  // A replaced rate reaches the next read.
  await finance.saveRates([{ date: "2026-03-01", quote: "EUR", rate: "0.25" }]);
  expect(await inEuro.incomeTotal("2026-03-01", "2026-03-31")).toBe(12.5);
});
