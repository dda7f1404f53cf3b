import { describe, expect, it } from "vitest";
import {
  foodWords,
  matchFoodName,
  matchScore,
  scoreBuiltinProduct,
  stemOf,
  synonymOf,
} from "./foodNameMatcher";
import { normalizeName } from "./names";

describe("food-name matcher over the built-in catalogue (strict)", () => {
  it.each([
    ["глазунья из двух яиц", "Яичница", 2.5],
    ["кофе американо", "Кофе чёрный без сахара", 2.5],
    ["эспрессо", "Кофе чёрный без сахара", 2.5],
    ["гречка варёная 200 г", "Гречка варёная", 3],
    ["гречка", "Гречка варёная", 1],
    ["апельсиновый сок свежий", "Сок апельсиновый", 2],
    ["творог", "Творог 5%", 3],
    ["кефир 1%", "Кефир 2,5%", 3],
    ["шаверма", "Шаурма с курицей", 2.5],
    ["картошка фри", "Картофель фри", 2.5],
    ["картошка пюре", "Картофельное пюре", 2.5],
    ["яйца варёные", "Яйцо куриное варёное", 2.5],
    ["жареные яйца", "Яичница", 2.5],
  ])("%s → %s (score %s)", (text, name, score) => {
    expect(scoreBuiltinProduct(text)).toEqual({
      item: expect.objectContaining({ name }) as unknown,
      score,
    });
  });

  it.each(["банан спелый", "200 г", "2 куска", "", "   "])("%s matches nothing", (text) => {
    expect(scoreBuiltinProduct(text)).toBeNull();
  });
});

describe("matcher rules", () => {
  it("stems keep 4, 5 or 6 letters by word length", () => {
    expect(["суп", "борщ", "банан", "гречка", "вареная", "апельсиновый"].map(stemOf)).toEqual([
      "суп",
      "борщ",
      "бана",
      "греч",
      "варен",
      "апельс",
    ]);
  });

  it("drops stop words, one-letter words and words beginning with a digit", () => {
    expect(foodWords("Тарелка борща, 2 куска хлеба и 5% сметана")).toEqual([
      "борща",
      "хлеба",
      "сметана",
    ]);
  });

  it("scores both ways, one way or not at all", () => {
    expect(matchScore("сок апельсиновый", "Сок апельсиновый")).toBe(3);
    expect(matchScore("сок апельсиновый свежий", "Сок апельсиновый")).toBe(2);
    expect(matchScore("сок", "Сок апельсиновый")).toBe(1);
    expect(matchScore("чай", "Сок апельсиновый")).toBe(0);
  });

  it("tries the synonym rules in order and only at word starts", () => {
    expect(synonymOf(normalizeName("Яичница с беконом"))).toBe("яичница");
    expect(synonymOf("яйцо всмятку")).toBe("яйцо куриное вареное");
    expect(synonymOf("кофе черный")).toBe("кофе черный без сахара");
    expect(synonymOf("кофе с молоком")).toBeNull();
    expect(synonymOf("недожареные яйца")).toBeNull();
  });

  it("non-strict mode keeps a one-word name scoring 2; ties at 2 go to the longer name", () => {
    const names = ["Банан", "Банан сушёный спелый"];
    expect(matchFoodName("банан спелый", ["Банан"], (n) => n)).toBe("Банан");
    expect(matchFoodName("банан спелый", ["Банан"], (n) => n, true)).toBeNull();
    expect(matchFoodName("банан сушеный спелый вкусный", names, (n) => n)).toBe(names[1]);
    // Equal scores otherwise keep the earlier candidate.
    expect(matchFoodName("банан", ["Банан", "банан"], (n) => n)).toBe("Банан");
  });
});
