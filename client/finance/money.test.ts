import { describe, expect, it } from "vitest";
import { formatMoney, minorToInput, parseMoney, parsePositiveMoney, toMinor } from "./money";

const NB = "\u00a0";

describe("parseMoney", () => {
  it.each([
    ["1 234,56", "RUB", 123456],
    ["1\u00a0234.56", "EUR", 123456],
    ["1\u202f000", "PLN", 100000],
    ["12.", "RUB", 1200],
    ["1.5", "USDT", 1500000],
    ["0,000001", "USDT", 1],
    ["-5", "RUB", -500],
    ["-0", "RUB", 0],
    ["90 071 992 547 409,91", "RUB", Number.MAX_SAFE_INTEGER],
    ["9 007 199 254,740991", "USDT", Number.MAX_SAFE_INTEGER],
  ])("%s %s → %d", (text, currency, minor) => {
    expect(parseMoney(text, currency)).toBe(minor);
  });

  it.each([
    ["abc", "RUB", "Неверная сумма: «abc»"],
    ["", "RUB", "Неверная сумма: «»"],
    ["1,2.3", "RUB", "Неверная сумма: «1,2.3»"],
    [",5", "USD", "Неверная сумма: «,5»"],
    ["1,5,0", "RUB", "Неверная сумма: «1,5,0»"],
    ["−5", "RUB", "Неверная сумма: «−5»"],
    ["1e3", "RUB", "Неверная сумма: «1e3»"],
    ["0,001", "RUB", "Слишком много знаков после запятой: «0,001»"],
    ["0,0000001", "USDT", "Слишком много знаков после запятой: «0,0000001»"],
    ["90 071 992 547 409,92", "RUB", "Сумма слишком большая: «90 071 992 547 409,92»"],
  ])("refuses %s in %s", (text, currency, message) => {
    expect(() => parseMoney(text, currency)).toThrow(message);
  });

  it("accepts only positive amounts in parsePositiveMoney", () => {
    expect(parsePositiveMoney("-5", "RUB")).toBeNull();
    expect(parsePositiveMoney("0", "RUB")).toBeNull();
    expect(parsePositiveMoney("abc", "RUB")).toBeNull();
    expect(parsePositiveMoney("0,01", "RUB")).toBe(1);
  });
});

describe("formatMoney", () => {
  it.each([
    [123456, "RUB", `1${NB}234,56${NB}₽`],
    [-500, "USD", `-5,00${NB}$`],
    [5, "EUR", `0,05${NB}€`],
    [100000, "BYN", `1${NB}000,00${NB}BYN`],
    [199, "PLN", `1,99${NB}PLN`],
    [5000000, "USDT", "5,00 USDT"],
    [1234567, "USDT", "1,234567 USDT"],
    [1230000, "USDT", "1,23 USDT"],
    [-1500, "USDT", "-0,0015 USDT"],
    [Number.MAX_SAFE_INTEGER, "RUB", `90${NB}071${NB}992${NB}547${NB}409,91${NB}₽`],
  ])("%d %s → %s", (minor, currency, text) => {
    expect(formatMoney(minor, currency)).toBe(text);
  });

  it("shows absent amounts as a dash and refuses fractions of a minor unit", () => {
    expect(formatMoney(null, "RUB")).toBe("—");
    expect(() => formatMoney(1.5, "RUB")).toThrow(
      "Сумма должна быть целым числом минимальных единиц",
    );
    expect(() => formatMoney(2 ** 53, "RUB")).toThrow();
  });
});

describe("editing and imported amounts", () => {
  it.each([
    [123450, "RUB", "1234,5"],
    [100, "RUB", "1"],
    [1, "USDT", "0,000001"],
  ])("minorToInput(%d, %s) = %s and reads back", (minor, currency, text) => {
    expect(minorToInput(minor, currency)).toBe(text);
    expect(parseMoney(text, currency)).toBe(minor);
  });

  it.each([
    [1.005, "RUB", 101],
    [12.345, "USD", 1235],
    [-2.5, "RUB", -250],
    [0.1234565, "USDT", 123457],
  ])("toMinor(%d, %s) = %d", (major, currency, minor) => {
    expect(toMinor(major, currency)).toBe(minor);
  });
});
