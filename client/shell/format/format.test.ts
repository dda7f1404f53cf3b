import { afterEach, describe, expect, it } from "vitest";
import en from "../locales/en.json";
import { activateCatalogue } from "@shell/i18n/translate";
import ru from "../locales/ru.json";
import { formatDate, formatMoney, formatMonth, formatNumber, monthName } from "./format";
import { numberFieldMessage, readNumberField } from "./numberField";

const nbsp = "\u00a0";

afterEach(() => activateCatalogue("ru", ru));

describe("numbers, the same in every language", () => {
  it.each([
    [1500, {}, `1${nbsp}500`],
    [30000, {}, `30${nbsp}000`],
    [1234567.891, {}, `1${nbsp}234${nbsp}567,89`],
    [-3.5, {}, "-3,5"],
    [0.125, {}, "0,13"],
    [80.5, { minimumFractionDigits: 2 }, "80,50"],
    [2.5, { maximumFractionDigits: 0 }, "3"],
    [-0.001, {}, "0"],
  ])("%d with %j is %j", (value, options, text) => {
    for (const [code, catalogue] of [
      ["ru", ru],
      ["en", en],
    ] as const) {
      activateCatalogue(code, catalogue);
      expect(formatNumber(value, options), code).toBe(text);
    }
  });

  it.each([
    [3000000, { minorDigits: 2, symbol: "$" }, `30${nbsp}000,00${nbsp}$`],
    [-5, { minorDigits: 2, symbol: "€" }, `-0,05${nbsp}€`],
    [1234567, { minorDigits: 6, symbol: "USDT" }, `1,234567${nbsp}USDT`],
    [
      900719925474099,
      { minorDigits: 2, symbol: "₽" },
      `9${nbsp}007${nbsp}199${nbsp}254${nbsp}740,99${nbsp}₽`,
    ],
  ])("%d minor units in %j are %j", (minor, currency, text) => {
    expect(formatMoney(minor, currency)).toBe(text);
  });
});

describe("dates in the interface language", () => {
  it("names days and months in the active language", () => {
    activateCatalogue("en", en);
    expect(formatDate("2025-03-05")).toBe("5 Mar 2025");
    expect(formatDate("2025-03-05", "long")).toBe("5 March 2025");
    expect(formatMonth("2025-03")).toBe("March 2025");
    activateCatalogue("ru", ru);
    expect(formatDate("2025-03-05", "dayMonth")).toBe("5 марта");
    expect(monthName(3)).toBe("март");
    expect(formatDate("2025-03-05", "short", "de-DE")).toBe("5. März 2025");
  });

  it("shows texts that are no day as they are", () => {
    expect(formatDate("soon")).toBe("soon");
  });
});

describe("number fields", () => {
  it("read in the active language and explain a refusal", () => {
    activateCatalogue("en", en);
    const refused = readNumberField("1,500");
    expect(refused.ok).toBe(false);
    if (refused.ok) return;
    expect(numberFieldMessage(refused)).toBe(
      `“1${nbsp}500” or “1,5”? Separate thousands with a space and decimals with a comma, as numbers are shown here.`,
    );
    activateCatalogue("ru", ru);
    expect(readNumberField("1,500")).toEqual({ ok: true, value: 1.5 });
  });
});
