import { describe, expect, it } from "vitest";
import { builtinProducts, localizeFoodTitle, localizeProduct } from "./builtinCatalogue";

const oatmeal = {
  id: "b0006",
  source: "builtin" as const,
  name: "Овсянка на воде",
  portion_name: "тарелка",
};

describe("built-in names in the interface language", () => {
  it("holds the 161 products with a name in every language", () => {
    expect(builtinProducts).toHaveLength(161);
    expect(builtinProducts.every((p) => p.names.en && p.names.pl && p.names.de)).toBe(true);
  });

  it.each([
    ["ru", "Овсянка на воде", "тарелка"],
    ["en", "Oatmeal with water", "plate"],
    ["de", "Haferbrei mit Wasser", "Teller"],
  ] as const)("shows a built-in product in %s", (locale, name, portion) => {
    expect(localizeProduct(oatmeal, locale)).toMatchObject({ name, portion_name: portion });
  });

  it("leaves own products, unknown portions and missing portions alone", () => {
    const own = { ...oatmeal, id: "u1", source: "user" as const };
    expect(localizeProduct(own, "en")).toBe(own);
    expect(localizeProduct({ ...oatmeal, portion_name: "ведро" }, "pl").portion_name).toBe("ведро");
    expect(localizeProduct({ ...oatmeal, portion_name: null }, "pl").portion_name).toBeNull();
    const unknown = { ...oatmeal, id: "b9999" };
    expect(localizeProduct(unknown, "en").name).toBe("Овсянка на воде");
  });

  it("translates an entry's title only when it is a built-in name exactly", () => {
    expect(localizeFoodTitle("Овсянка на воде", "en")).toBe("Oatmeal with water");
    expect(localizeFoodTitle("овсянка на воде", "en")).toBe("овсянка на воде");
    expect(localizeFoodTitle("Овсянка на воде", "ru")).toBe("Овсянка на воде");
  });
});
