import { describe, expect, it } from "vitest";
import type { Category, Transaction } from "./model";
import { findTransactions } from "./paletteEntries";

const category = (id: string, name: string) => ({ id, name }) as Category;
const row = (id: string, category_id: string, comment: string | null) =>
  ({ id, category_id, comment }) as Transaction;

describe("the palette's transaction search", () => {
  it("finds rows by comment, or by a category named in any interface language", () => {
    const categories = [category("c1", "Продукты"), category("c2", "Кафе"), category("c3", "Мой")];
    const rows = [
      row("t1", "c1", "Лента"),
      row("t2", "c2", "кофе с Аней"),
      row("t3", "c3", "Lebensmittel vom Markt"),
    ];
    const ids = (query: string) => findTransactions(rows, categories, query).map((r) => r.id);
    expect(ids("groceries")).toEqual(["t1"]);
    expect(ids("lebensmittel")).toEqual(["t1", "t3"]);
    expect(ids("kawiarnie")).toEqual(["t2"]);
    expect(ids("аней")).toEqual(["t2"]);
    expect(ids(" ")).toEqual([]);
  });
});
