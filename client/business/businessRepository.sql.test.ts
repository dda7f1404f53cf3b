import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createBusinessReads } from "./businessReads";
import {
  amountNotPositive,
  type BusinessRepository,
  createBusinessRepository,
} from "./businessRepository";

// The business repository and reads against a database built from the host's migrations.

let db: TestDatabase;
let repo: BusinessRepository;
let ids: number;

beforeEach(async () => {
  db = await openMigratedDatabase();
  ids = 0;
  let tick = Date.parse("2026-03-01T08:00:00.000Z");
  repo = createBusinessRepository(db.adapter, {
    newId: () => `id-${String(++ids).padStart(3, "0")}`,
    now: () => new Date((tick += 1000)).toISOString(),
  });
});
afterEach(() => db.close());

describe("businesses", () => {
  it("creates a trimmed active business with the six default categories in order", async () => {
    const shop = await repo.create("  Coffee shop ", "EUR");
    expect(shop).toMatchObject({
      title: "Coffee shop",
      currency: "EUR",
      status: "active",
      kill_criteria: null,
      kill_date: null,
    });
    const categories = await repo.listCategories(shop.id);
    expect(categories.map((c) => [c.name, c.archived])).toEqual([
      ["Закупка", false],
      ["Зарплаты", false],
      ["Аренда", false],
      ["Реклама", false],
      ["Налоги", false],
      ["Прочее", false],
    ]);
    await expect(repo.create(" ", "EUR")).rejects.toThrow();
    await expect(repo.create("X", "GBP")).rejects.toThrow();
    expect(await repo.list()).toHaveLength(1);
  });

  it("keeps a category only on costs and refuses non-positive amounts at both layers", async () => {
    const shop = await repo.create("Shop", "USD");
    const [category] = await repo.listCategories(shop.id);
    const revenue = await repo.addRecord(shop.id, {
      month: "2026-03",
      kind: "revenue",
      amount_minor: 500,
      category_id: category!.id,
      comment: " ",
    });
    expect([revenue.category_id, revenue.comment]).toEqual([null, null]);
    const cost = await repo.addRecord(shop.id, {
      month: "2026-03",
      kind: "cost",
      amount_minor: 200,
      category_id: category!.id,
      comment: "beans",
    });
    expect(cost.category_id).toBe(category!.id);

    for (const amount of [0, -5, 1.5]) {
      await expect(
        repo.addRecord(shop.id, { month: "2026-03", kind: "cost", amount_minor: amount }),
      ).rejects.toThrow(amountNotPositive);
    }
    // The table refuses what slips past the repository: a bad month, a non-positive amount.
    await expect(
      repo.addRecord(shop.id, { month: "2026-3", kind: "cost", amount_minor: 1 }),
    ).rejects.toThrow();
    await expect(
      db.adapter.execute(
        `INSERT INTO business_records (id, business_id, month, kind, amount_minor, created_at, updated_at)
         VALUES ('x', ?, '2026-03', 'cost', 0, 't', 't')`,
        [shop.id],
      ),
    ).rejects.toThrow();

    await repo.updateRecord(cost.id, { amount_minor: 300 });
    await repo.removeRecord(revenue.id);
    expect((await repo.listRecords(shop.id)).map((r) => [r.kind, r.amount_minor])).toEqual([
      ["cost", 300],
    ]);
  });

  it("lists records of all businesses, archives categories and renames", async () => {
    const a = await repo.create("A", "USD");
    const b = await repo.create("B", "RUB");
    await repo.addRecord(a.id, { month: "2026-01", kind: "revenue", amount_minor: 1 });
    await repo.addRecord(b.id, { month: "2026-01", kind: "revenue", amount_minor: 2 });
    expect((await repo.listRecords()).map((r) => r.business_id)).toEqual([a.id, b.id]);
    await repo.addRecord(b.id, { month: "2026-03", kind: "cost", amount_minor: 3 });
    expect(
      (await repo.listRecordsInMonths("2026-02", "2026-03")).map((r) => r.amount_minor),
    ).toEqual([3]);

    const extra = await repo.addCategory(a.id, "  Доставка ");
    await repo.setCategoryArchived(extra.id, true);
    const listed = await repo.listCategories(a.id);
    expect(listed.at(-1)).toMatchObject({ name: "Доставка", archived: true });

    expect((await repo.update(a.id, { title: " A2 ", status: "closed" })).title).toBe("A2");
    expect(
      (await repo.update(a.id, { kill_criteria: " ", kill_date: "" })).kill_criteria,
    ).toBeNull();
  });
});

describe("experiments and journal", () => {
  it("runs an experiment to a decision with a trimmed result, newest first", async () => {
    const shop = await repo.create("Shop", "USD");
    const first = await repo.addExperiment(shop.id, {
      hypothesis: " Delivery sells ",
      experiment: "",
      metric: "10 pre-orders",
      deadline: "",
    });
    expect(first).toMatchObject({
      hypothesis: "Delivery sells",
      experiment: null,
      metric: "10 pre-orders",
      deadline: null,
      result: null,
      decision: null,
    });
    await repo.addExperiment(shop.id, { hypothesis: "Second" });
    await expect(repo.addExperiment(shop.id, { hypothesis: "  " })).rejects.toThrow();
    await expect(repo.decideExperiment(first.id, " ", "continue")).rejects.toThrow();
    const decided = await repo.decideExperiment(first.id, " 12 orders ", "continue");
    expect([decided.result, decided.decision]).toEqual(["12 orders", "continue"]);
    expect((await repo.listExperiments(shop.id)).map((e) => e.hypothesis)).toEqual([
      "Second",
      "Delivery sells",
    ]);
  });

  it("keeps journal entries per business, newest first, and refuses blank text", async () => {
    const a = await repo.create("A", "USD");
    const b = await repo.create("B", "USD");
    await repo.addJournal(a.id, "2026-03-01", " first ");
    await repo.addJournal(a.id, "2026-03-02", "second", ["price"]);
    await repo.addJournal(b.id, "2026-03-02", "other");
    await expect(repo.addJournal(a.id, "2026-03-02", " ")).rejects.toThrow();
    const notes = await repo.listJournal(a.id);
    expect(notes.map((n) => [n.text, n.tags])).toEqual([
      ["second", ["price"]],
      ["first", []],
    ]);
  });
});

describe("removal and the goals' reads", () => {
  it("sums revenue and profit over whole months in major units; a removed business reads null", async () => {
    const shop = await repo.create("Shop", "USD");
    const other = await repo.create("Other", "USD");
    const add = (businessId: string, month: string, kind: "revenue" | "cost", amount: number) =>
      repo.addRecord(businessId, { month, kind, amount_minor: amount });
    await add(shop.id, "2026-01", "revenue", 100_00);
    await add(shop.id, "2026-02", "revenue", 50_50);
    await add(shop.id, "2026-02", "cost", 30_00);
    await add(shop.id, "2026-04", "revenue", 999_00); // after the period
    await add(other.id, "2026-02", "revenue", 1_00);
    await repo.addExperiment(shop.id, { hypothesis: "h" });
    await repo.addJournal(shop.id, "2026-02-01", "note");

    const reads = createBusinessReads(db.adapter);
    expect(await reads.revenueTotal(shop.id, "2026-01", "2026-03")).toBe(150.5);
    expect(await reads.profitTotal(shop.id, "2026-01", "2026-03")).toBe(120.5);
    expect(await reads.choices()).toEqual([
      { id: shop.id, title: "Shop" },
      { id: other.id, title: "Other" },
    ]);

    await repo.remove(shop.id);
    expect(await reads.revenueTotal(shop.id, "2026-01", "2026-03")).toBeNull();
    expect(await reads.revenueTotal("missing", "2026-01", "2026-03")).toBeNull();
    expect((await repo.list()).map((b) => b.title)).toEqual(["Other"]);
    const live = (table: string) =>
      db.rows(`SELECT COUNT(*) AS n FROM ${table} WHERE deleted_at IS NULL`)[0]!.n;
    expect([
      live("business_records"),
      live("business_cost_categories"),
      live("business_experiments"),
      live("journal_entries"),
    ]).toEqual([1, 6, 0, 0]);
  });
});
