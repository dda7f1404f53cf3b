import { describe, expect, it } from "vitest";
import {
  clampPercent,
  decimalInputText,
  parseDecimal,
  parseOptionalDecimal,
  roundHalfUp,
} from "./numbers";

const languages = ["ru", "en", "pl", "de"] as const;

describe("reading a typed number", () => {
  it.each([
    ["1500", 1500],
    ["1 500", 1500],
    ["1\u00a0500", 1500],
    ["1\u202f500,25", 1500.25],
    ["12 345 678", 12345678],
    ["1500,5", 1500.5],
    ["1500.5", 1500.5],
    ["80,5", 80.5],
    ["-3", -3],
    ["\u22123,5", -3.5],
    ["+2", 2],
    ["  42  ", 42],
    ["0,500", 0.5],
    ["1234,567", 1234.567],
    [",5", 0.5],
    ["-0", 0],
  ])("%j is %d in every language", (text, value) => {
    for (const language of languages) {
      expect(parseDecimal(text, language), language).toEqual({ ok: true, value });
    }
  });

  it.each([
    "eighty",
    "80 kg",
    "1e3",
    "Infinity",
    "0x10",
    "1,5,5",
    "1.5.5",
    "1..5",
    "5,",
    "1 5",
    "12 34",
    "- 3",
    "--3",
    "1 ,5",
    "NaN",
  ])("%j is refused as not a number in every language", (text) => {
    for (const language of languages) {
      expect(parseDecimal(text, language), language).toEqual({
        ok: false,
        reason: "not_a_number",
      });
    }
  });

  it("tells a blank field apart from an unreadable one", () => {
    expect(parseDecimal("   ", "ru")).toEqual({ ok: false, reason: "empty" });
    expect(parseOptionalDecimal("   ", "ru")).toEqual({ ok: true, value: null });
    expect(parseOptionalDecimal("eighty", "en")).toEqual({ ok: false, reason: "not_a_number" });
  });

  // The sign that is not the language's decimal sign, once, before exactly three digits.
  it.each([
    [
      "en",
      "1,500",
      { ok: false, reason: "ambiguous_separator", readings: { thousands: 1500, decimal: 1.5 } },
    ],
    [
      "en",
      "-12,345",
      {
        ok: false,
        reason: "ambiguous_separator",
        readings: { thousands: -12345, decimal: -12.345 },
      },
    ],
    ["en", "1 500,000", { ok: false, reason: "ambiguous_separator" }],
    ["en", "1.500", { ok: true, value: 1.5 }],
    ["en", "1,5", { ok: true, value: 1.5 }],
    ["en", "1,50", { ok: true, value: 1.5 }],
    ["en", "1,500.25", { ok: true, value: 1500.25 }],
    ["en", "1,500,000", { ok: true, value: 1500000 }],
    ["en", "1,50,000", { ok: false, reason: "not_a_number" }],
    ["en", "1.500,25", { ok: false, reason: "not_a_number" }],
    ["ru", "1,500", { ok: true, value: 1.5 }],
    ["ru", "1.500", { ok: false, reason: "ambiguous_separator" }],
    ["ru", "1.5", { ok: true, value: 1.5 }],
    ["ru", "1.500.000", { ok: false, reason: "not_a_number" }],
    ["ru", "1,500.25", { ok: false, reason: "not_a_number" }],
    ["pl", "1.500", { ok: false, reason: "ambiguous_separator" }],
    ["pl", "1,500", { ok: true, value: 1.5 }],
    ["de", "1.500", { ok: false, reason: "ambiguous_separator" }],
    ["de", "1,500", { ok: true, value: 1.5 }],
    ["de", "1.500,25", { ok: true, value: 1500.25 }],
    ["de", "1.500.000", { ok: true, value: 1500000 }],
    ["de", "1,500.25", { ok: false, reason: "not_a_number" }],
  ])("in %s, %j reads as %j", (language, text, expected) => {
    expect(parseDecimal(text, language)).toMatchObject(expected);
  });
});

describe("a stored number as a field's text", () => {
  it.each([1.234, 1500, -0.5, 1e-7, 123456789.125, 0])(
    "%d reads back in every language",
    (value) => {
      for (const language of languages) {
        const text = decimalInputText(value, language);
        expect(text, language).not.toMatch(/e|\s/);
        expect(parseDecimal(text, language), `${language}: ${text}`).toEqual({ ok: true, value });
      }
    },
  );

  it("writes the language's decimal sign and nothing for no value", () => {
    expect([
      decimalInputText(2.5, "en"),
      decimalInputText(2.5, "de"),
      decimalInputText(null, "ru"),
    ]).toEqual(["2.5", "2,5", ""]);
  });
});

describe("rounding", () => {
  it.each([
    [2.5, 0, 3],
    [-5.5, 0, -5],
    [-0.4, 0, 0],
    [1.005, 2, 1.01],
    [33.333333, 1, 33.3],
    [1e-7, 2, 0],
  ])("%d to %d decimals is %d", (value, digits, expected) => {
    expect(Object.is(roundHalfUp(value, digits), expected)).toBe(true);
  });

  it("keeps percentages within 0 … 100", () => {
    expect([-1, 50, 101, Number.NaN].map(clampPercent)).toEqual([0, 50, 100, 0]);
  });
});
