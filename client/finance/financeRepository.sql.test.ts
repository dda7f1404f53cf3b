import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import {
  CategoryInUseError,
  createFinanceRepository,
  type FinanceRepository,
  type NewTransaction,
} from "./financeRepository";
import { createRecurringRepository } from "./recurringRepository";

let db: TestDatabase;
let finance: FinanceRepository;

beforeEach(async () => {
  db = await openMigratedDatabase();
  finance = createFinanceRepository(db.adapter);
});
afterEach(() => db.close());

const expense = (values: Partial<NewTransaction> = {}): NewTransaction => ({
  kind: "expense",
  amount_minor: 1000,
  currency: "RUB",
  date: "2026-03-10",
  category_id: "def-cat-2",
  ...values,
});

describe("defaults", () => {
  it("creates the 19 categories and the main account once, and never after all were deleted", async () => {
    expect(await finance.ensureDefaults("EUR")).toBe(true);
    expect(await finance.ensureDefaults("EUR")).toBe(false);
    const categories = await finance.listCategories();
    expect(categories).toHaveLength(19);
    expect(categories[0]).toMatchObject({ id: "def-cat-0", name: "Жильё", icon: "house", sort: 0 });
    expect(categories[18]).toMatchObject({ id: "def-cat-18", kind: "income", name: "Прочее" });
    expect(db.rows("SELECT id, name, currency FROM fin_accounts")).toEqual([
      { id: "def-acc-main", name: "Основной", currency: "EUR" },
    ]);
    db.rows("UPDATE fin_categories SET deleted_at = '2026-01-01T00:00:00.000Z'");
    expect(await finance.ensureDefaults("EUR")).toBe(false);
    expect(await finance.listCategories()).toEqual([]);
  });
});

describe("categories", () => {
  beforeEach(() => finance.ensureDefaults("RUB"));

  it("refuses to delete a category in use or with children, and moves within one kind", async () => {
    const child = await finance.categories.create({
      kind: "expense",
      name: "Кофе",
      parent_id: "def-cat-2",
      sort: 999,
    });
    await finance.addTransaction(expense());
    await finance.addTransaction(expense());
    await finance.setBudget({
      category_id: "def-cat-2",
      month: "2026-03",
      amount_minor: 5,
      currency: "RUB",
    });

    await expect(finance.deleteCategory("def-cat-2")).rejects.toThrow("У статьи есть операции: 2");
    await expect(finance.deleteCategory("def-cat-2")).rejects.toSatisfy(
      (failure) => failure instanceof CategoryInUseError && failure.count === 2,
    );
    await expect(finance.moveTransactions("def-cat-2", "def-cat-13")).rejects.toThrow(
      "Статьи разного типа",
    );
    await expect(finance.moveTransactions("def-cat-2", "nope")).rejects.toThrow(
      "Статья не найдена",
    );

    expect(await finance.moveTransactions("def-cat-2", "def-cat-3")).toBe(2);
    expect(await finance.listBudgets("2026-03")).toEqual([]);
    await expect(finance.deleteCategory("def-cat-2")).rejects.toSatisfy(
      (failure) => failure instanceof CategoryInUseError && failure.count === 0,
    );
    await finance.deleteCategory(child.id);
    await finance.deleteCategory("def-cat-2");
    expect((await finance.listCategories()).map((c) => c.id)).not.toContain("def-cat-2");
  });

  it("lists archived categories only when asked and recent ones by their latest entry", async () => {
    await finance.categories.update("def-cat-0", { archived: true });
    expect(await finance.listCategories()).toHaveLength(18);
    expect((await finance.listCategories(true))[0]).toMatchObject({
      id: "def-cat-0",
      archived: true,
    });

    const clockless = createFinanceRepository(db.adapter, {
      newId: (() => {
        let n = 0;
        return () => `tx-${(n += 1)}`;
      })(),
      now: (() => {
        let n = 0;
        return () => `2026-03-10T00:00:0${(n += 1)}.000Z`;
      })(),
    });
    await clockless.addTransaction(expense({ category_id: "def-cat-1" }));
    await clockless.addTransaction(expense({ category_id: "def-cat-2" }));
    await clockless.addTransaction(expense({ category_id: "def-cat-1" }));
    await clockless.addTransaction(expense({ kind: "income", category_id: "def-cat-13" }));
    expect(await finance.recentCategoryIds("expense")).toEqual(["def-cat-1", "def-cat-2"]);
    expect(await finance.recentCategoryIds("expense", 1)).toEqual(["def-cat-1"]);
  });
});

describe("transactions", () => {
  beforeEach(() => finance.ensureDefaults("RUB"));

  it("refuses amounts that are not positive safe integers and fills the defaults", async () => {
    for (const amount_minor of [0, -5, 1.5, 2 ** 53]) {
      await expect(finance.addTransaction(expense({ amount_minor }))).rejects.toThrow(
        "Сумма — положительное целое число минимальных единиц",
      );
    }
    const tx = await finance.addTransaction(expense({ amount_minor: Number.MAX_SAFE_INTEGER }));
    expect(tx).toMatchObject({
      amount_minor: Number.MAX_SAFE_INTEGER,
      origin: "manual",
      origin_ref: null,
      source: null,
    });
    expect(db.rows("SELECT COUNT(*) AS n FROM fin_transactions")).toEqual([{ n: 1 }]);
  });

  it("filters by dates, kind and categories, searches comments and applies the limit after the search", async () => {
    for (let day = 1; day <= 15; day += 1) {
      const date = `2026-03-${String(day).padStart(2, "0")}`;
      await finance.addTransaction(expense({ date, comment: day % 2 ? "Кафе у дома" : "такси" }));
    }
    await finance.addTransaction(expense({ date: "2026-02-28", comment: "КАФЕ" }));
    await finance.addTransaction(
      expense({ date: "2026-03-20", comment: "Ёлка", category_id: "def-cat-10" }),
    );
    await finance.addTransaction(expense({ kind: "income", category_id: "def-cat-13" }));

    const found = await finance.listTransactions({ search: " кафе ", limit: 10 });
    expect(found).toHaveLength(9);
    expect(found.every((tx) => /кафе/i.test(tx.comment ?? ""))).toBe(true);
    expect(
      (await finance.listTransactions({ search: "кафе", limit: 3 })).map((tx) => tx.date),
    ).toEqual(["2026-03-15", "2026-03-13", "2026-03-11"]);
    expect(await finance.listTransactions({ search: "елка" })).toHaveLength(1);
    expect(await finance.listTransactions({ limit: 2 })).toHaveLength(2);
    expect(
      await finance.listTransactions({ from: "2026-03-01", to: "2026-03-31", kind: "expense" }),
    ).toHaveLength(16);
    expect(
      await finance.listTransactions({ categoryIds: ["def-cat-10", "def-cat-13"] }),
    ).toHaveLength(2);
    expect(await finance.listTransactions({ categoryIds: [] })).toEqual([]);
  });
});

describe("rates and budgets", () => {
  it("keeps a rate the person entered, marked as theirs, when the server's arrives", async () => {
    await finance.saveOwnRate({ date: "2026-03-10", quote: "PLN", rate: "3.95" });
    await finance.saveOwnRate({ date: "2026-03-10", quote: "PLN", rate: "3.97" });
    await finance.saveRates([
      { date: "2026-03-10", quote: "PLN", rate: "4.01" },
      { date: "2026-03-11", quote: "PLN", rate: "4.02" },
    ]);
    expect(db.rows("SELECT date, rate FROM fx_rates WHERE quote = 'PLN' ORDER BY date")).toEqual([
      { date: "2026-03-10", rate: "3.97" },
      { date: "2026-03-11", rate: "4.02" },
    ]);
    expect(await finance.ownRates()).toEqual(new Set(["2026-03-10 PLN"]));
    expect((await finance.fxTable()).usdRate("PLN", "2026-03-10")).toBe(3.97);
    await expect(
      finance.saveOwnRate({ date: "2026-03-10", quote: "PLN", rate: "-1" }),
    ).rejects.toThrow();
  });

  it("caches rates as text, replaces a date's rate and builds the table", async () => {
    expect(await finance.latestRateDate()).toBeNull();
    await finance.saveRates([]);
    await finance.saveRates([
      { date: "2026-03-09", quote: "EUR", rate: "0.9212345678901234" },
      { date: "2026-03-10", quote: "RUB", rate: "90.5" },
    ]);
    await finance.saveRates([{ date: "2026-03-10", quote: "RUB", rate: "91" }]);
    expect(db.rows("SELECT * FROM fx_rates ORDER BY date")).toEqual([
      { date: "2026-03-09", base: "USD", quote: "EUR", rate: "0.9212345678901234" },
      { date: "2026-03-10", base: "USD", quote: "RUB", rate: "91" },
    ]);
    expect(await finance.latestRateDate()).toBe("2026-03-10");
    await finance.saveRates([
      { date: "2026-03-12", quote: "RUB", rate: "92.25" },
      { date: "2026-03-01", quote: "RUB", rate: "89" },
    ]);
    const table = await finance.fxTable();
    const lookups: [string, string, number | null][] = [
      ["RUB", "2026-02-28", null],
      ["RUB", "2026-03-09", 89],
      ["RUB", "2026-03-11", 91],
      ["RUB", "2026-03-30", 92.25],
      ["EUR", "2026-03-08", null],
      ["EUR", "2026-03-09", 0.9212345678901234],
    ];
    for (const [quote, date, rate] of lookups) expect(table.usdRate(quote, date), date).toBe(rate);
  });

  it("sets, replaces and removes a month's budget", async () => {
    await finance.ensureDefaults("RUB");
    await finance.setBudget({
      category_id: "def-cat-1",
      month: "2026-03",
      amount_minor: 100,
      currency: "RUB",
    });
    await finance.setBudget({
      category_id: "def-cat-1",
      month: "2026-03",
      amount_minor: 200,
      currency: "EUR",
    });
    expect(await finance.listBudgets("2026-03")).toEqual([
      { category_id: "def-cat-1", month: "2026-03", amount_minor: 200, currency: "EUR" },
    ]);
    await finance.deleteBudget("def-cat-1", "2026-03");
    expect(await finance.listBudgets("2026-03")).toEqual([]);
  });
});

describe("recurring payments", () => {
  beforeEach(() => finance.ensureDefaults("RUB"));

  async function monthlyRent() {
    const recurring = createRecurringRepository(db.adapter);
    const rule = await recurring.items.create({
      kind: "expense",
      title: "Аренда",
      amount_minor: 5000000,
      currency: "RUB",
      category_id: "def-cat-0",
      period: "monthly",
      anchor_date: "2026-01-31",
      next_date: "2026-01-31",
    });
    return { recurring, rule };
  }

  it("books each date once: twice in a row, from two windows at once, and after a deleted booking", async () => {
    const { recurring, rule } = await monthlyRent();
    expect(await recurring.confirm(rule.id, "2026-01-31")).toBe(true);
    await recurring.confirm(rule.id, "2026-02-28", 4900000);
    const otherWindow = createRecurringRepository(db.adapter);
    await Promise.all([
      recurring.confirm(rule.id, "2026-03-31"),
      otherWindow.confirm(rule.id, "2026-03-31"),
    ]);
    // A window still showing March confirms it again after April became due: nothing is booked.
    expect(await otherWindow.confirm(rule.id, "2026-03-31")).toBe(false);
    expect(await otherWindow.skip(rule.id, "2026-03-31")).toBe(false);

    expect(
      db.rows("SELECT date, amount_minor, comment, origin_ref FROM fin_transactions ORDER BY date"),
    ).toEqual([
      {
        date: "2026-01-31",
        amount_minor: 5000000,
        comment: "Аренда",
        origin_ref: `rec:${rule.id}:2026-01-31`,
      },
      {
        date: "2026-02-28",
        amount_minor: 4900000,
        comment: "Аренда",
        origin_ref: `rec:${rule.id}:2026-02-28`,
      },
      {
        date: "2026-03-31",
        amount_minor: 5000000,
        comment: "Аренда",
        origin_ref: `rec:${rule.id}:2026-03-31`,
      },
    ]);
    expect((await recurring.items.get(rule.id))?.next_date).toBe("2026-04-30");

    // The April payment was entered on another device and deleted since: confirming only advances.
    db.rows(
      `INSERT INTO fin_transactions (id, kind, amount_minor, currency, date, category_id, origin_ref, created_at, updated_at, deleted_at)
       VALUES ('x', 'expense', 1, 'RUB', '2026-04-30', 'def-cat-0', ?, 't', 't', 't')`,
      [`rec:${rule.id}:2026-04-30`],
    );
    await recurring.confirm(rule.id, "2026-04-30");
    expect(db.rows("SELECT COUNT(*) AS n FROM fin_transactions WHERE deleted_at IS NULL")).toEqual([
      { n: 3 },
    ]);
    expect((await recurring.items.get(rule.id))?.next_date).toBe("2026-05-31");
  });

  it("skips, lists due active rules and ignores deleted ones", async () => {
    const { recurring, rule } = await monthlyRent();
    expect((await recurring.due("2026-01-30")).length).toBe(0);
    expect((await recurring.due("2026-01-31")).map((r) => r.id)).toEqual([rule.id]);
    await recurring.skip(rule.id, "2026-01-31");
    expect((await recurring.items.get(rule.id))?.next_date).toBe("2026-02-28");
    await recurring.items.update(rule.id, { active: false });
    expect(await recurring.due("2026-12-31")).toEqual([]);
    await recurring.items.softDelete(rule.id);
    await recurring.confirm(rule.id, "2026-02-28");
    expect(db.rows("SELECT COUNT(*) AS n FROM fin_transactions")).toEqual([{ n: 0 }]);
  });
});
