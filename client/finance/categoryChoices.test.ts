import { describe, expect, it } from "vitest";
import { categoryChoices } from "./categoryChoices";
import type { Category } from "./model";

const category = (id: string, name: string, fields: Partial<Category> = {}): Category => ({
  id,
  kind: "expense",
  parent_id: null,
  name,
  icon: null,
  color: null,
  sort: 0,
  archived: false,
  created_at: "",
  updated_at: "",
  deleted_at: null,
  ...fields,
});

describe("categoryChoices", () => {
  it("puts recent categories first with a star, then the rest by Russian collation", () => {
    const categories = [
      category("a", "Яхта"),
      category("b", "Ёлка"),
      category("c", "Авто"),
      category("d", "Кофе", { parent_id: "e" }),
      category("e", "Еда"),
      category("f", "Архив", { archived: true }),
      category("g", "Зарплата", { kind: "income" }),
    ];
    expect(categoryChoices(categories, "expense", ["d", "f", "g"]).map((c) => c.label)).toEqual([
      "★ Еда › Кофе",
      "Авто",
      "Еда",
      "Ёлка",
      "Яхта",
    ]);
  });
});
