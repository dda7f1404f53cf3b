import { describe, expect, it } from "vitest";
import de from "../locales/de.json";
import en from "../locales/en.json";
import pl from "../locales/pl.json";
import ru from "../locales/ru.json";
import { type Catalogue, fillPlaceholders, keysOf, lookup, placeholdersOf } from "./catalogue";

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

describe("plural forms", () => {
  it.each([
    ["pl-PL", 1, "1 dzień"],
    ["pl-PL", 2, "2 dni"],
    ["pl-PL", 5, "5 dni"],
    ["pl-PL", 1.5, "1.5 dnia"],
    ["ru-RU", 1, "1 день"],
    ["ru-RU", 3, "3 дня"],
    ["ru-RU", 11, "11 дней"],
    ["ru-RU", 21, "21 день"],
  ])("%s %d", (tag, n, text) => {
    const forms = tag === "pl-PL" ? "dzień|dni|dni|dnia" : "день|дня|дней|дня";
    expect(fillPlaceholders(`{n} {n|${forms}}`, { n }, tag)).toBe(text);
  });

  it("takes English and German forms and leaves a choice without its number alone", () => {
    expect(fillPlaceholders("{n} {n|day|days}", { n: 1 }, "en-GB")).toBe("1 day");
    expect(fillPlaceholders("{n} {n|Tag|Tage}", { n: 4 }, "de-DE")).toBe("4 Tage");
    expect(fillPlaceholders("{n|day|days}", { m: 1 }, "en-GB")).toBe("{n|day|days}");
  });

  it("every text with a plural choice gives each language the forms it needs", () => {
    const needed: Record<string, number> = { ru: 4, pl: 4, en: 2, de: 2 };
    for (const [code, catalogue] of Object.entries(catalogues)) {
      for (const key of keysOf(catalogue)) {
        for (const match of (lookup(catalogue, key) ?? "").matchAll(/\{\w+\|([^{}]*)\}/g)) {
          expect(match[1]?.split("|").length, `${code} ${key}`).toBe(needed[code]);
        }
      }
    }
  });
});
