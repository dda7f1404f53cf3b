import { describe, expect, it } from "vitest";
import type { Product } from "./model";
import { searchLocalized } from "./productSearch";

const product = (id: string, name: string, source: Product["source"] = "builtin"): Product => ({
  id,
  source,
  name,
  name_search: name.toLowerCase(),
  kcal_100: 100,
  protein_100: null,
  fat_100: null,
  carbs_100: null,
  portion_g: null,
  portion_name: null,
  source_ref: null,
  uses: 0,
  archived: false,
  approx: false,
});

describe("search in another interface language", () => {
  it("matches built-in products by their translated names and own ones as typed", () => {
    const list = [
      product("b0001", "Гречка варёная"),
      product("b0062", "Яйцо куриное варёное"),
      product("u1", "Buchweizenbrei", "user"),
    ];
    expect(searchLocalized(list, "buchw", "de").map((p) => p.name)).toEqual([
      "Buchweizen, gekocht",
      "Buchweizenbrei",
    ]);
    expect(searchLocalized(list, "ei hart", "de").map((p) => p.id)).toEqual(["b0062"]);
    // A built-in product answers to its name in every language, shown in the interface's.
    expect(searchLocalized(list, "гречка", "de").map((p) => p.name)).toEqual([
      "Buchweizen, gekocht",
    ]);
    expect(searchLocalized(list, "buckwheat", "ru").map((p) => p.name)).toEqual(["Гречка варёная"]);
    expect(searchLocalized(list, "jajko", "en").map((p) => p.id)).toEqual(["b0062"]);
  });
});
