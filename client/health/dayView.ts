import { dailyKcalTarget } from "./energyTarget";
import type { HealthRepository } from "./healthRepository";
import type { Activity, ActivityType, DaySummary, FoodEntry, HealthProfile } from "./model";
import { sumNutrients } from "./nutrition";

/** Everything the Day view of one date shows, read in one go. */
export interface HealthDay {
  date: string;
  profile: HealthProfile | null;
  food: FoodEntry[];
  activities: Activity[];
  types: ActivityType[];
  summary: DaySummary;
  /** The weighing of this very day, if any. */
  weighingKg: number | null;
  /** The latest weighing on or before the day. */
  weightOnKg: number | null;
  target: number | null;
}

/** Five reads side by side; the day's sums come from the lists already read. */
export async function loadHealthDay(repo: HealthRepository, date: string): Promise<HealthDay> {
  const [profile, food, activities, types, weighing] = await Promise.all([
    repo.getProfile(),
    repo.listFood(date),
    repo.listActivities(date),
    repo.listActivityTypes(true),
    repo.weighingOn(date),
  ]);
  const weightOnKg = weighing?.kg ?? null;
  return {
    date,
    profile,
    food,
    activities,
    types,
    summary: {
      eaten: sumNutrients(food),
      burned: activities.reduce((sum, activity) => sum + (activity.kcal ?? 0), 0),
      distance_m: activities.reduce((sum, activity) => sum + (activity.distance_m ?? 0), 0),
    },
    weighingKg: weighing?.date === date ? weightOnKg : null,
    weightOnKg,
    target: dailyKcalTarget(profile, weightOnKg, date),
  };
}
