import { describe, expect, it } from "vitest";
import de from "../locales/de.json";
import en from "../locales/en.json";
import pl from "../locales/pl.json";
import ru from "../locales/ru.json";
import { type Catalogue, keysOf, lookup, placeholdersOf } from "./catalogue";

const catalogues: Record<string, Catalogue> = { ru, en, pl, de };

describe("the four catalogues", () => {
  const referenceKeys = keysOf(ru).sort();

  it.each(["en", "pl", "de"])("%s has exactly the Russian keys", (code) => {
    expect(keysOf(catalogues[code]!).sort()).toEqual(referenceKeys);
  });

  it.each(["en", "pl", "de"])("%s uses the same placeholders per key", (code) => {
    const mismatched = referenceKeys.filter(
      (key) =>
        placeholdersOf(lookup(ru, key) ?? "").join() !==
        placeholdersOf(lookup(catalogues[code]!, key) ?? "").join(),
    );
    expect(mismatched).toEqual([]);
  });

  it("has no empty texts and the same application name everywhere", () => {
    for (const [code, catalogue] of Object.entries(catalogues)) {
      const empty = keysOf(catalogue).filter((key) => (lookup(catalogue, key) ?? "").trim() === "");
      expect(empty, code).toEqual([]);
      expect(lookup(catalogue, "app.name")).toBe("Dovrik");
    }
  });
});
