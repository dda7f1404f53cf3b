import { describe, expect, it } from "vitest";
import {
  convert,
  missingRates,
  RateTable,
  rateTableOf,
  readServerRates,
  takesOwnRate,
  totals,
} from "./rates";
import { formatMoney } from "./money";

const rates = rateTableOf([
  { date: "2026-03-06", quote: "EUR", rate: 0.93 }, // Friday
  { date: "2026-03-09", quote: "EUR", rate: 0.92 }, // Monday; nothing on the weekend
  { date: "2026-03-09", quote: "RUB", rate: 90.5 },
  { date: "2026-03-12", quote: "RUB", rate: 95 },
]);

describe("usdRate", () => {
  it.each([
    ["EUR", "2026-03-05", null], // before the first rate, though later ones exist
    ["EUR", "2026-03-06", 0.93],
    ["EUR", "2026-03-08", 0.93], // Sunday takes Friday's rate
    ["EUR", "2026-03-09", 0.92],
    ["EUR", "2030-01-01", 0.92],
    ["RUB", "2026-03-11", 90.5], // never the later 95
    ["PLN", "2026-03-10", null],
    ["USD", "1900-01-01", 1],
    ["USDT", "2026-03-10", 1],
  ])("%s on %s → %s", (currency, date, rate) => {
    expect(rates.usdRate(currency, date)).toBe(rate);
  });

  it("adds out of order, replaces a date's rate and ignores rates that are not positive", () => {
    const table = new RateTable();
    table.add("2026-02-03", "PLN", 4);
    table.add("2026-02-01", "PLN", 3.9);
    table.add("2026-02-02", "PLN", 0);
    table.add("2026-02-02", "PLN", -1);
    table.add("2026-02-03", "PLN", 4.1);
    expect(table.usdRate("PLN", "2026-02-02")).toBe(3.9);
    expect(table.usdRate("PLN", "2026-02-03")).toBe(4.1);
    expect(table.latestDate()).toBe("2026-02-03");
    expect(new RateTable().latestDate()).toBeNull();
  });
});

describe("convert", () => {
  it.each([
    // 10000 ÷ 100 ÷ 0.92 × 90.5 × 100 = 983695.65…
    [10000, "EUR", "RUB", "2026-03-10", 983696],
    [5000000, "USDT", "USD", "2026-03-10", 500],
    [500, "USD", "USDT", "2026-03-10", 5000000],
    [12345, "RUB", "RUB", "1900-01-01", 12345],
    [10000, "EUR", "RUB", "2026-03-07", null], // EUR has a rate, RUB not yet
    [1, "RUB", "USD", "2026-03-09", 0],
  ])("%d %s → %s on %s = %s", (amount, from, to, date, result) => {
    expect(convert(amount, from, to, date, rates)).toBe(result);
  });
});

describe("totals", () => {
  it("sums converted amounts and counts the items without a rate", () => {
    const result = totals(
      [
        { kind: "income", amount_minor: 100000, currency: "RUB", date: "2026-03-10" },
        { kind: "expense", amount_minor: 1000, currency: "EUR", date: "2026-03-10" },
        { kind: "expense", amount_minor: 500, currency: "USD", date: "2026-03-10" },
        { kind: "expense", amount_minor: 500, currency: "EUR", date: "2026-03-01" },
      ],
      "RUB",
      rates,
    );
    expect(result).toEqual({
      income: 100000,
      expense: 98370 + 45250,
      balance: 100000 - 143620,
      missingFx: 1,
      tooLarge: 0,
    });
  });

  it("keeps sums exact past 2^53 by counting what it cannot add", () => {
    const max = Number.MAX_SAFE_INTEGER;
    const result = totals(
      [
        { kind: "expense", amount_minor: max, currency: "RUB", date: "2026-03-10" },
        { kind: "expense", amount_minor: 1, currency: "RUB", date: "2026-03-11" },
        { kind: "income", amount_minor: 500, currency: "RUB", date: "2026-03-11" },
        // 90 RUB per USD turns the largest USD amount into more than any exact sum.
        { kind: "income", amount_minor: max, currency: "USD", date: "2026-03-10" },
      ],
      "RUB",
      rates,
    );
    expect(result).toEqual({
      income: 500,
      expense: max,
      balance: 500 - max,
      missingFx: 0,
      tooLarge: 2,
    });
    expect(() => formatMoney(result.balance, "RUB")).not.toThrow();
  });
});

describe("readServerRates", () => {
  it("keeps positive decimal rates and drops the rest", () => {
    expect(
      readServerRates({
        rates: [
          { date: "2026-03-09", quote: "EUR", rate: "0.9212" },
          { date: "2026-03-09", quote: "RUB", rate: "0" },
          { date: "2026-03-09", quote: "PLN", rate: "-4" },
          { date: "2026-03-09", quote: "BYN", rate: "abc" },
          { date: "09.03.2026", quote: "BYN", rate: "3.2" },
          { date: "2026-03-09", quote: "BYN", rate: 3.25 },
        ],
      }),
    ).toEqual([
      { date: "2026-03-09", quote: "EUR", rate: "0.9212" },
      { date: "2026-03-09", quote: "BYN", rate: "3.25" },
    ]);
    expect(readServerRates({})).toEqual([]);
    expect(readServerRates(null)).toEqual([]);
  });
});

describe("missingRates", () => {
  it("names each currency and date that keeps an item out of the sums", () => {
    const items = [
      { kind: "expense" as const, amount_minor: 1, currency: "PLN", date: "2026-03-10" },
      { kind: "expense" as const, amount_minor: 1, currency: "PLN", date: "2026-03-10" },
      { kind: "expense" as const, amount_minor: 1, currency: "EUR", date: "2026-03-01" },
      { kind: "expense" as const, amount_minor: 1, currency: "EUR", date: "2026-03-10" },
    ];
    expect(missingRates(items, "RUB", rates)).toEqual([
      { quote: "EUR", date: "2026-03-01" },
      { quote: "RUB", date: "2026-03-01" },
      { quote: "PLN", date: "2026-03-10" },
    ]);
  });
});

describe("takesOwnRate", () => {
  const table = rateTableOf([
    { date: "2026-03-01", quote: "PLN", rate: 4 },
    { date: "2026-03-10", quote: "PLN", rate: 3.97 },
    { date: "2026-03-01", quote: "EUR", rate: 0.9 },
  ]);
  const own = new Set(["2026-03-10 PLN"]);

  it.each([
    ["a conversion on the entered day", "PLN", "EUR", "2026-03-10", true],
    ["a later day that still takes the entered rate", "EUR", "PLN", "2026-03-20", true],
    ["a day before it, on a fetched rate", "PLN", "EUR", "2026-03-09", false],
    ["USD on the other side", "USD", "PLN", "2026-03-12", true],
    ["a currency without an own rate", "EUR", "USDT", "2026-03-12", false],
    ["no conversion at all", "PLN", "PLN", "2026-03-12", false],
  ] as const)("%s", (_, from, to, date, expected) => {
    expect(takesOwnRate(from, to, date, table, own)).toBe(expected);
  });

  it("names the date of the rate a day takes", () => {
    expect(table.usdRateDate("PLN", "2026-03-15")).toBe("2026-03-10");
    expect(table.usdRateDate("PLN", "2026-02-28")).toBeNull();
    expect(table.usdRateDate("USD", "2026-03-15")).toBeNull();
  });
});
