import { roundHalfUp } from "@data/numbers";
import type { Meal, Nutrients, Per100 } from "./model";

/** Portion and dish arithmetic. Energy of an entry is whole kcal; nutrients one decimal. */

export const MAX_PORTION_G = 3000;

const scaled = (value: number | null, factor: number) =>
  value === null ? null : roundHalfUp(value * factor, 1);

export function nutrientsForGrams(per100: Per100, grams: number): Nutrients {
  const f = grams / 100;
  return {
    kcal: roundHalfUp(per100.kcal_100 * f),
    protein: scaled(per100.protein_100, f),
    fat: scaled(per100.fat_100, f),
    carbs: scaled(per100.carbs_100, f),
  };
}

/**
 * Per 100 g of a dish: the ingredients' sums over the cooked weight when one is given (water
 * boils off, so 100 g of the dish holds more), else over the raw weight.
 */
export function dishPer100(items: readonly (Per100 & { grams: number })[], totalG: number | null) {
  const raw = items.reduce((sum, item) => sum + item.grams, 0);
  const weight = totalG !== null && totalG > 0 ? totalG : raw;
  const per100 = (pick: (item: Per100) => number | null) => {
    if (weight <= 0) return 0;
    const sum = items.reduce((total, item) => total + ((pick(item) ?? 0) * item.grams) / 100, 0);
    return roundHalfUp((sum / weight) * 100, 1);
  };
  return {
    kcal_100: per100((i) => i.kcal_100),
    protein_100: per100((i) => i.protein_100),
    fat_100: per100((i) => i.fat_100),
    carbs_100: per100((i) => i.carbs_100),
  };
}

export function mealForHour(hour: number): Meal {
  if (hour < 11) return "breakfast";
  if (hour < 16) return "lunch";
  if (hour < 21) return "dinner";
  return "snack";
}

/** Sums of the entries' figures; absent nutrients add nothing. */
export function sumNutrients(entries: readonly Nutrients[]): Nutrients {
  const total = { kcal: 0, protein: 0, fat: 0, carbs: 0 };
  for (const entry of entries) {
    total.kcal += entry.kcal;
    total.protein += entry.protein ?? 0;
    total.fat += entry.fat ?? 0;
    total.carbs += entry.carbs ?? 0;
  }
  return {
    kcal: total.kcal,
    protein: roundHalfUp(total.protein, 1),
    fat: roundHalfUp(total.fat, 1),
    carbs: roundHalfUp(total.carbs, 1),
  };
}

export interface QuickFoodInput {
  title: string;
  kcal: number;
  grams?: number | null;
  protein?: number | null;
  fat?: number | null;
  carbs?: number | null;
}

/** The own product a quick entry is saved as: its figures spread over its grams, or over 100 g. */
export function productFromQuickEntry(input: QuickFoodInput) {
  const grams = input.grams ?? null;
  const base = grams !== null && grams > 0 ? grams : 100;
  const per = (value: number | null | undefined) =>
    value === null || value === undefined ? null : roundHalfUp((value / base) * 100, 1);
  const withPortion = grams !== null && grams > 0;
  return {
    name: input.title,
    kcal_100: per(input.kcal) ?? 0,
    protein_100: per(input.protein),
    fat_100: per(input.fat),
    carbs_100: per(input.carbs),
    portion_g: withPortion ? grams : null,
    portion_name: withPortion ? "порция" : null,
  };
}

export interface FoodChange {
  meal: Meal | null;
  grams: number | null;
  kcal: number;
}

/**
 * The new figures of an edited entry: a new weight scales the stored figures (the product is not
 * read again, so a product edited since does not leak into old entries); without weights on both
 * sides the typed kcal replaces the old and nutrients stay.
 */
export function editedFood(stored: Nutrients & { grams: number | null }, change: FoodChange) {
  if (stored.grams !== null && stored.grams > 0 && change.grams !== null && change.grams > 0) {
    const ratio = change.grams / stored.grams;
    return {
      meal: change.meal,
      grams: change.grams,
      kcal: roundHalfUp(stored.kcal * ratio),
      protein: scaled(stored.protein, ratio),
      fat: scaled(stored.fat, ratio),
      carbs: scaled(stored.carbs, ratio),
    };
  }
  return { meal: change.meal, grams: change.grams, kcal: roundHalfUp(change.kcal) };
}
