import { describe, expect, it } from "vitest";
import { readMoneyField } from "./moneyField";

describe("readMoneyField", () => {
  it.each([
    ["1,500", "USDT", "en"],
    ["1.500", "USDT", "de"],
    ["1.500", "RUB", "ru"],
    ["1.500", "PLN", "pl"],
  ])("refuses %s in %s (%s) as ambiguous, saving nothing", (text, currency, language) => {
    const result = readMoneyField(text, currency, language);
    expect(result).toMatchObject({ ok: false, failure: { reason: "ambiguous_separator" } });
  });

  it.each([
    ["1,500.25", "USD", "en", 150025],
    ["1.500,25", "EUR", "de", 150025],
    ["1 500,25", "RUB", "ru", 150025],
    ["1500.5", "RUB", "ru", 150050],
    ["1,5", "USDT", "en", 1500000],
    ["1.234.567", "USDT", "de", 1234567000000],
    ["9 007 199 254,740991", "USDT", "ru", Number.MAX_SAFE_INTEGER],
  ])("reads %s %s (%s) exactly", (text, currency, language, minor) => {
    expect(readMoneyField(text, currency, language)).toEqual({ ok: true, minor });
  });

  it.each([
    ["0", "RUB", "not_positive"],
    ["-5", "RUB", "not_positive"],
    ["0,001", "RUB", "not_money"],
    ["90 071 992 547 409,92", "RUB", "not_money"],
  ])("refuses %s %s", (text, currency, failure) => {
    expect(readMoneyField(text, currency, "ru")).toEqual({ ok: false, failure });
  });
});
