import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createFinanceRepository, type FinanceRepository } from "../financeRepository";
import { createRecurringRepository } from "../recurringRepository";
import { detectColumns } from "./columns";
import { IMPORT_CHUNK, type ImportProgress, importStatement } from "./importStatement";
import { statementLines } from "./lines";
import { previewLines } from "./preview";
import { readStatementFile } from "./readStatementFile";
import { encodeWindows1251 } from "./testing";

let db: TestDatabase;
let finance: FinanceRepository;

beforeEach(async () => {
  db = await openMigratedDatabase();
  finance = createFinanceRepository(db.adapter);
  await finance.ensureDefaults("RUB");
});
afterEach(() => db.close());

/** Split income and expense columns, as Belarusian and Polish banks export, in Windows-1251. */
const STATEMENT = [
  "Выписка по счёту BY00 0000 0000;;;;",
  "Дата;Приход;Расход;Валюта;Описание",
  "01.03.2026;;1 500,00;RUB;Такси",
  "01.03.2026;;1 500,00;RUB;Такси",
  "02.03.2026;90 000,00;;;Зарплата",
  "03.03.2026;;1,5;USDT;Биржа",
  "04.03.2026;;0.004;RUB;Округление",
].join("\n");

async function preview() {
  const bytes = encodeWindows1251(STATEMENT);
  const rows = await readStatementFile({
    name: "statement.csv",
    arrayBuffer: () => Promise.resolve(bytes.slice().buffer),
  });
  const { headerRow, map } = detectColumns(rows);
  const rules = await createRecurringRepository(db.adapter).rules.list();
  return previewLines(
    statementLines(rows, headerRow, map),
    await finance.listCategories(),
    rules,
    "RUB",
  );
}

describe("importStatement", () => {
  it("books new lines once, and a second import adds nothing even after deletions", async () => {
    expect(await importStatement(finance, await preview())).toEqual({
      added: 3,
      duplicates: 1,
      skipped: 1,
    });
    expect(
      db.rows(
        `SELECT kind, amount_minor, currency, date, category_id, account_id, comment, origin
           FROM fin_transactions ORDER BY date`,
      ),
    ).toEqual([
      {
        kind: "expense",
        amount_minor: 150000,
        currency: "RUB",
        date: "2026-03-01",
        category_id: "def-cat-3",
        account_id: null,
        comment: "Такси",
        origin: "manual",
      },
      {
        kind: "income",
        amount_minor: 9000000,
        currency: "RUB",
        date: "2026-03-02",
        category_id: "def-cat-13",
        account_id: null,
        comment: "Зарплата",
        origin: "manual",
      },
      {
        kind: "expense",
        amount_minor: 1500000,
        currency: "USDT",
        date: "2026-03-03",
        category_id: "def-cat-12",
        account_id: null,
        comment: "Биржа",
        origin: "manual",
      },
    ]);
    const [taxi] = await finance.listTransactions({ to: "2026-03-01" });
    await finance.transactions.softDelete(taxi!.id);
    expect(await importStatement(finance, await preview())).toEqual({
      added: 0,
      duplicates: 4,
      skipped: 1,
    });
    expect(db.rows("SELECT COUNT(*) AS n FROM fin_transactions")).toEqual([{ n: 3 }]);
  });

  it("applies the first matching live rule only when its category has the line's kind", async () => {
    const rules = createRecurringRepository(db.adapter).rules;
    const income = await rules.create({ pattern: "такси", category_id: "def-cat-13" });
    await rules.create({ pattern: "ТАКСИ", category_id: "def-cat-9" });
    expect((await preview())[0]?.category?.id).toBe("def-cat-3");
    await rules.softDelete(income.id);
    expect((await preview())[0]?.category?.id).toBe("def-cat-9");
  });
});

describe("importing in chunks", () => {
  it("reports progress per chunk and counts a line booked meanwhile as already there", async () => {
    const rows = [
      ["Дата", "Сумма", "Описание"],
      ...Array.from({ length: IMPORT_CHUNK + 20 }, (_, i) => ["05.03.2026", "-100", `Такси ${i}`]),
    ];
    const { headerRow, map } = detectColumns(rows);
    const lines = previewLines(
      statementLines(rows, headerRow, map),
      await finance.listCategories(),
      [],
      "RUB",
    );
    // Another window books the last line after this import has read the references.
    const readRefs = finance.existingOriginRefs.bind(finance);
    finance.existingOriginRefs = async (refs) => {
      const found = await readRefs(refs);
      await finance.addTransaction({
        kind: "expense",
        amount_minor: 10000,
        currency: "RUB",
        date: "2026-03-05",
        category_id: "def-cat-3",
        origin_ref: lines.at(-1)!.ref,
      });
      return found;
    };
    const progress: ImportProgress[] = [];
    expect(await importStatement(finance, lines, (p) => progress.push(p))).toEqual({
      added: IMPORT_CHUNK + 19,
      duplicates: 1,
      skipped: 0,
    });
    const total = IMPORT_CHUNK + 20;
    expect(progress).toEqual([
      { done: 0, total },
      { done: IMPORT_CHUNK, total },
      { done: total, total },
    ]);
    expect(db.rows("SELECT COUNT(*) AS n FROM fin_transactions")).toEqual([{ n: total }]);
  });

  it("writes nothing of a chunk holding an amount the ledger refuses", async () => {
    const line = {
      kind: "expense" as const,
      currency: "RUB",
      date: "2026-03-05",
      category_id: "def-cat-3",
    };
    await expect(
      finance.addTransactionsOnce([
        { ...line, amount_minor: 100, origin_ref: "imp:a" },
        { ...line, amount_minor: 0, origin_ref: "imp:b" },
      ]),
    ).rejects.toThrow();
    expect(db.rows("SELECT COUNT(*) AS n FROM fin_transactions")).toEqual([{ n: 0 }]);
  });
});

describe("existingOriginRefs", () => {
  it("finds references among more values than one statement may bind", async () => {
    await finance.addTransaction({
      kind: "expense",
      amount_minor: 100,
      currency: "RUB",
      date: "2026-03-01",
      category_id: "def-cat-1",
      origin_ref: "imp:2026-03-01:x",
    });
    const refs = Array.from({ length: 40_000 }, (_, i) => `imp:2026-03-01:${i}`);
    refs.push("imp:2026-03-01:x");
    expect(await finance.existingOriginRefs(refs)).toEqual(new Set(["imp:2026-03-01:x"]));
    expect(await finance.existingOriginRefs([])).toEqual(new Set());
  });
});
