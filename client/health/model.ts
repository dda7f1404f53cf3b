/**
 * Row types and value sets of the health domain (profile, weight, products, food, dishes,
 * workouts and their types). Flags read as booleans; nullable columns stay null.
 */

export type Sex = "m" | "f";

export interface HealthProfile {
  sex: Sex | null;
  birth_year: number | null;
  height_cm: number | null;
  activity_factor: number | null;
  kcal_target: number | null;
}

/** The everyday activity levels offered, stored as the factor itself. */
export const ACTIVITY_FACTORS = [1.2, 1.375, 1.55, 1.725] as const;

export interface Weighing {
  id: string;
  date: string;
  kg: number;
}

export const MEALS = ["breakfast", "lunch", "dinner", "snack"] as const;
export type Meal = (typeof MEALS)[number];

/** Energy and nutrients per 100 g; the three macros may be unknown. */
export interface Per100 {
  kcal_100: number;
  protein_100: number | null;
  fat_100: number | null;
  carbs_100: number | null;
}

export interface Product extends Per100 {
  id: string;
  source: "builtin" | "user";
  name: string;
  name_search: string;
  portion_g: number | null;
  portion_name: string | null;
  source_ref: string | null;
  uses: number;
  archived: boolean;
  approx: boolean;
}

export interface DishItem {
  product_id: string;
  grams: number;
  product: Product;
}

export interface Dish {
  id: string;
  name: string;
  total_g: number | null;
  uses: number;
  items: DishItem[];
}

export interface Nutrients {
  kcal: number;
  protein: number | null;
  fat: number | null;
  carbs: number | null;
}

export interface FoodEntry extends Nutrients {
  id: string;
  date: string;
  meal: Meal | null;
  product_id: string | null;
  dish_id: string | null;
  title: string;
  grams: number | null;
  origin_ref: string | null;
  created_at: string;
}

export const BUILTIN_ACTIVITIES = ["run", "walk", "swim"] as const;
export type BuiltinActivity = (typeof BUILTIN_ACTIVITIES)[number];
export type ActivityKind = BuiltinActivity | "custom";

export const SWIM_STYLES = [
  "leisure",
  "freestyle_moderate",
  "freestyle_fast",
  "breaststroke",
  "backstroke",
  "butterfly",
] as const;
export type SwimStyle = (typeof SWIM_STYLES)[number];

export const INTENSITIES = ["light", "moderate", "vigorous"] as const;
export type Intensity = (typeof INTENSITIES)[number];

export interface ActivityType {
  id: string;
  name: string;
  met: number;
  archived: boolean;
  uses: number;
}

/** The fields a workout is entered with. */
export interface ActivityInput {
  date: string;
  type: ActivityKind;
  custom_type_id: string | null;
  distance_m: number | null;
  duration_sec: number | null;
  steps: number | null;
  swim_style: SwimStyle | null;
  note: string | null;
  kcal_override?: number | null;
  origin_ref?: string | null;
}

export interface Activity {
  id: string;
  date: string;
  type: ActivityKind;
  custom_type_id: string | null;
  distance_m: number | null;
  duration_sec: number | null;
  steps: number | null;
  swim_style: SwimStyle | null;
  kcal: number | null;
  kcal_manual: boolean;
  note: string | null;
  origin_ref: string | null;
  created_at: string;
}

export interface DaySummary {
  eaten: Nutrients;
  burned: number;
  distance_m: number;
}

export interface DayKcal {
  date: string;
  eaten: number;
  burned: number;
}
