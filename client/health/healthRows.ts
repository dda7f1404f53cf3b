import type { Row } from "@data/adapter";
import {
  readFlag,
  readNumber,
  readOneOf,
  readOptionalNumber,
  readOptionalText,
  readText,
} from "@data/rows";
import {
  type Activity,
  type ActivityType,
  type FoodEntry,
  type HealthProfile,
  MEALS,
  type Product,
  SWIM_STYLES,
  type Weighing,
} from "./model";

/** Database rows as the health screens use them: flags as booleans, unknown values as null. */

export function profileFromRow(row: Row): HealthProfile {
  const sex = readOptionalText(row.sex);
  return {
    sex: sex === "m" || sex === "f" ? sex : null,
    birth_year: readOptionalNumber(row.birth_year),
    height_cm: readOptionalNumber(row.height_cm),
    activity_factor: readOptionalNumber(row.activity_factor),
    kcal_target: readOptionalNumber(row.kcal_target),
  };
}

export const weighingFromRow = (row: Row): Weighing => ({
  id: readText(row.id),
  date: readText(row.date),
  kg: readNumber(row.kg),
});

export function productFromRow(row: Row): Product {
  return {
    id: readText(row.id),
    source: row.source === "builtin" ? "builtin" : "user",
    name: readText(row.name),
    name_search: readText(row.name_search),
    kcal_100: readNumber(row.kcal_100),
    protein_100: readOptionalNumber(row.protein_100),
    fat_100: readOptionalNumber(row.fat_100),
    carbs_100: readOptionalNumber(row.carbs_100),
    portion_g: readOptionalNumber(row.portion_g),
    portion_name: readOptionalText(row.portion_name),
    source_ref: readOptionalText(row.source_ref),
    uses: readNumber(row.uses),
    archived: readFlag(row.archived),
    approx: readFlag(row.approx),
  };
}

export function foodFromRow(row: Row): FoodEntry {
  return {
    id: readText(row.id),
    date: readText(row.date),
    meal: row.meal === null ? null : readOneOf(MEALS, row.meal, "snack"),
    product_id: readOptionalText(row.product_id),
    dish_id: readOptionalText(row.dish_id),
    title: readText(row.title),
    grams: readOptionalNumber(row.grams),
    kcal: readNumber(row.kcal),
    protein: readOptionalNumber(row.protein),
    fat: readOptionalNumber(row.fat),
    carbs: readOptionalNumber(row.carbs),
    origin_ref: readOptionalText(row.origin_ref),
    created_at: readText(row.created_at),
  };
}

export function activityFromRow(row: Row): Activity {
  const style = readOptionalText(row.swim_style);
  return {
    id: readText(row.id),
    date: readText(row.date),
    type: readOneOf(["run", "walk", "swim", "custom"], row.type, "run"),
    custom_type_id: readOptionalText(row.custom_type_id),
    distance_m: readOptionalNumber(row.distance_m),
    duration_sec: readOptionalNumber(row.duration_sec),
    steps: readOptionalNumber(row.steps),
    swim_style: style === null ? null : readOneOf(SWIM_STYLES, style, "leisure"),
    kcal: readOptionalNumber(row.kcal),
    kcal_manual: readFlag(row.kcal_manual),
    note: readOptionalText(row.note),
    origin_ref: readOptionalText(row.origin_ref),
    created_at: readText(row.created_at),
  };
}

export const activityTypeFromRow = (row: Row): ActivityType => ({
  id: readText(row.id),
  name: readText(row.name),
  met: readNumber(row.met),
  archived: readFlag(row.archived),
  uses: readNumber(row.uses),
});
