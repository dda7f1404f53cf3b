import { describe, expect, it } from "vitest";
import type { Category, StatementRule } from "../model";
import type { ImportLine } from "./lines";
import { importRef, lineCategory, planImport, previewLines } from "./preview";

const category = (
  id: string,
  kind: Category["kind"],
  name: string,
  archived = false,
): Category => ({
  id,
  kind,
  name,
  archived,
  parent_id: null,
  icon: null,
  color: null,
  sort: 0,
  created_at: "2026-01-01T00:00:00.000Z",
  updated_at: "2026-01-01T00:00:00.000Z",
  deleted_at: null,
});

const CATEGORIES = [
  category("groceries", "expense", "Продукты"),
  category("cafe", "expense", "Кафе"),
  category("transport", "expense", "Транспорт"),
  category("other-out", "expense", "Прочее"),
  category("salary", "income", "Зарплата"),
  category("gifts-in", "income", "Подарки"),
  category("old", "expense", "Старое", true),
];

const rule = (pattern: string, category_id: string): StatementRule => ({
  id: pattern,
  pattern,
  category_id,
  created_at: "2026-01-01T00:00:00.000Z",
});

const line = (values: Partial<ImportLine> = {}): ImportLine => ({
  date: "2026-03-05",
  kind: "expense",
  amount: 1500,
  currency: null,
  description: "",
  bankCategory: null,
  ...values,
});

describe("importRef", () => {
  it("is stable text of date and a base-36 hash of date, kind, amount and description", () => {
    // Pinned: stored references must read the same in every later version.
    expect(importRef(line({ description: "Пятёрочка 😀" }))).toBe("imp:2026-03-05:19n30td");
    expect(importRef(line({ kind: "income", amount: 100 }))).toBe("imp:2026-03-05:1idl76u");
    const ref = importRef(line({ description: "Такси" }));
    expect(ref).toMatch(/^imp:2026-03-05:[0-9a-z]{1,7}$/);
    expect(importRef(line({ description: "Такси", bankCategory: "Транспорт" }))).toBe(ref);
    expect(importRef(line({ description: "Такси", amount: 1500.01 }))).not.toBe(ref);
    expect(importRef(line({ description: "Такси", kind: "income" }))).not.toBe(ref);
  });
});

describe("lineCategory", () => {
  const live = CATEGORIES.filter((c) => !c.archived);

  it.each<[string, Partial<ImportLine>, StatementRule[], string | null]>([
    [
      "a rule wins over words",
      { description: "TESCO такси" },
      [rule("tesco", "groceries")],
      "groceries",
    ],
    [
      "the first matching rule in order",
      { description: "Tesco cafe" },
      [rule("cafe", "cafe"), rule("tesco", "groceries")],
      "cafe",
    ],
    [
      "an income rule does not apply to an expense",
      { description: "Кофе Тинькофф" },
      [rule("кофе", "salary")],
      "cafe",
    ],
    [
      "a rule to an archived category is ignored",
      { description: "Такси" },
      [rule("такси", "old")],
      "transport",
    ],
    [
      "the bank's category comes before the words",
      { description: "Такси", bankCategory: "Супермаркеты" },
      [],
      "groceries",
    ],
    ["words split at punctuation", { description: "Оплата:«Кафе»-Москва" }, [], "cafe"],
    ["nothing decides: Прочее", { description: "XYZ" }, [], "other-out"],
    [
      "an income line looks only at income",
      { kind: "income", description: "Зарплата за март" },
      [],
      "salary",
    ],
  ])("%s", (_name, values, rules, id) => {
    expect(lineCategory(line(values), live, rules)?.id ?? null).toBe(id);
  });

  it("has none when the line's kind has no category", () => {
    expect(
      lineCategory(
        line({ kind: "income" }),
        live.filter((c) => c.kind === "expense"),
        [],
      ),
    ).toBeNull();
  });
});

describe("previewLines and planImport", () => {
  it("converts to minor units in the line's or the main currency", () => {
    const preview = previewLines(
      [line({ amount: 1.5, currency: "USDT" }), line({ amount: 1234.56 })],
      CATEGORIES,
      [],
      "RUB",
    );
    expect(preview.map((p) => [p.amountMinor, p.currency])).toEqual([
      [1500000, "USDT"],
      [123456, "RUB"],
    ]);
  });

  it("adds new lines once, counts known and repeated ones, and skips lines it cannot book", () => {
    const lines = [
      line({ description: "a" }),
      line({ description: "b" }),
      line({ description: "a" }),
      line({ description: "tiny", amount: 0.001 }),
      line({ description: "c" }),
    ];
    const preview = previewLines(lines, CATEGORIES, [], "RUB");
    const noCategory = { ...preview[4]!, category: null };
    const plan = planImport([...preview.slice(0, 4), noCategory], new Set([preview[1]!.ref]));
    expect(plan.add.map((p) => p.line.description)).toEqual(["a"]);
    expect(plan.duplicates).toBe(2);
    expect(plan.skipped).toBe(2);
  });
});
