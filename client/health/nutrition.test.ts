import { describe, expect, it } from "vitest";
import {
  dishPer100,
  editedFood,
  mealForHour,
  nutrientsForGrams,
  productFromQuickEntry,
  sumNutrients,
} from "./nutrition";

const buckwheat = { kcal_100: 92, protein_100: 3.4, fat_100: 0.6, carbs_100: 19.9 };

describe("portions, dishes and edits", () => {
  it("computes a portion with halves rounded up and unknown macros kept unknown", () => {
    expect(nutrientsForGrams(buckwheat, 150)).toEqual({
      kcal: 138,
      protein: 5.1,
      fat: 0.9,
      carbs: 29.9,
    });
    expect(nutrientsForGrams({ ...buckwheat, fat_100: null }, 50).fat).toBeNull();
  });

  it("spreads a dish over its cooked weight, else its raw weight", () => {
    const items = [
      { kcal_100: 100, protein_100: 10, fat_100: null, carbs_100: 20, grams: 200 },
      { kcal_100: 50, protein_100: 2, fat_100: 1, carbs_100: 5, grams: 100 },
    ];
    expect(dishPer100(items, 250)).toEqual({
      kcal_100: 100,
      protein_100: 8.8,
      fat_100: 0.4,
      carbs_100: 18,
    });
    expect(dishPer100(items, 0)).toEqual(dishPer100(items, null));
    expect(dishPer100(items, null).kcal_100).toBe(83.3);
    expect(dishPer100([], null)).toEqual({ kcal_100: 0, protein_100: 0, fat_100: 0, carbs_100: 0 });
  });

  it("sums a day of entries from products and dishes", () => {
    const dish = nutrientsForGrams(dishPer100([{ ...buckwheat, grams: 300 }], 600), 200);
    expect(dish).toEqual({ kcal: 92, protein: 3.4, fat: 0.6, carbs: 20 });
    // 9.95 per 100 g rounds to 10 before the portion is taken.
    const quick = { kcal: 350, protein: null, fat: null, carbs: null };
    expect(sumNutrients([nutrientsForGrams(buckwheat, 150), dish, quick])).toEqual({
      kcal: 580,
      protein: 8.5,
      fat: 1.5,
      carbs: 49.9,
    });
    expect(sumNutrients([])).toEqual({ kcal: 0, protein: 0, fat: 0, carbs: 0 });
  });

  it("scales an entry by its new weight, or takes typed kcal without weights", () => {
    const stored = { grams: 200, kcal: 250, protein: 10, fat: null, carbs: 4 };
    expect(editedFood(stored, { meal: "lunch", grams: 300, kcal: 250 })).toEqual({
      meal: "lunch",
      grams: 300,
      kcal: 375,
      protein: 15,
      fat: null,
      carbs: 6,
    });
    const quick = { grams: null, kcal: 200, protein: null, fat: null, carbs: null };
    expect(editedFood(quick, { meal: "snack", grams: null, kcal: 180 })).toEqual({
      meal: "snack",
      grams: null,
      kcal: 180,
    });
  });

  it("turns a quick entry into an own product per 100 g", () => {
    expect(productFromQuickEntry({ title: "Пирог", kcal: 350, grams: 0 })).toMatchObject({
      kcal_100: 350,
      portion_g: null,
      portion_name: null,
    });
    expect(productFromQuickEntry({ title: "Пирог", kcal: 350, grams: 150, fat: 15 })).toMatchObject(
      { kcal_100: 233.3, fat_100: 10, protein_100: null, portion_g: 150, portion_name: "порция" },
    );
  });

  it("maps the hour to a meal", () => {
    expect([0, 10, 11, 15, 16, 20, 21, 23].map(mealForHour)).toEqual([
      "breakfast",
      "breakfast",
      "lunch",
      "lunch",
      "dinner",
      "dinner",
      "snack",
      "snack",
    ]);
  });
});
