import { describe, expect, it } from "vitest";
import { costCategory } from "./recordForm";

describe("a cost's category", () => {
  it.each([
    ["cost", ["buy", "rent"], "", { ok: false }],
    ["cost", ["buy", "rent"], "archived-one", { ok: false }],
    ["cost", ["buy", "rent"], "rent", { ok: true, categoryId: "rent" }],
    ["cost", [], "", { ok: true, categoryId: null }],
    ["revenue", ["buy"], "buy", { ok: true, categoryId: null }],
  ] as const)("%s among %j chosen %s", (kind, offered, chosen, result) => {
    expect(costCategory(kind, offered, chosen)).toEqual(result);
  });
});
