import { describe, expect, it } from "vitest";
import { guessCategory } from "./guessCategory";

const category = (name: string, kind = "expense", archived = false) => ({ name, kind, archived });
const defaults = [
  category("Жильё"),
  category("Продукты"),
  category("Кафе"),
  category("Транспорт"),
  category("Прочее"),
  category("Зарплата", "income"),
  category("Прочее", "income"),
];

describe("guessCategory", () => {
  it.each([
    [["кафе"], "expense", "Кафе"], // the name itself
    [["Продукт"], "expense", "Продукты"], // the name begins with the word
    [["транспортные", "расходы"], "expense", "Транспорт"], // the word begins with the name
    [["такси", "домой"], "expense", "Транспорт"], // a stem
    [["на", "пиццу"], "expense", "Кафе"], // short words skipped
    [["КВАРТИРА"], "expense", "Жильё"], // stem row names "жилье", the name normalises to it
    [["аванс"], "income", "Зарплата"],
    [["что-то"], "expense", "Прочее"],
    [[], "income", "Прочее"],
  ])("%j (%s) → %s", (words, kind, name) => {
    expect(guessCategory(defaults, kind, words)?.name).toBe(name);
  });

  it("skips archived categories and falls back to the first candidate, else none", () => {
    expect(
      guessCategory([category("Кафе", "expense", true), category("Еда")], "expense", ["кафе"])
        ?.name,
    ).toBe("Еда");
    expect(guessCategory([], "expense", ["кафе"])).toBeNull();
  });
});
