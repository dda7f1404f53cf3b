import { dailyKcalTarget } from "./energyTarget";
import type { HealthRepository } from "./healthRepository";
import type { Activity, ActivityType, DaySummary, FoodEntry, HealthProfile } from "./model";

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

export async function loadHealthDay(repo: HealthRepository, date: string): Promise<HealthDay> {
  const [profile, food, activities, types, summary, weighings, weightOnKg] = await Promise.all([
    repo.getProfile(),
    repo.listFood(date),
    repo.listActivities(date),
    repo.listActivityTypes(true),
    repo.daySummary(date),
    repo.listWeights(date, date),
    repo.weightOn(date),
  ]);
  return {
    date,
    profile,
    food,
    activities,
    types,
    summary,
    weighingKg: weighings[0]?.kg ?? null,
    weightOnKg,
    target: dailyKcalTarget(profile, weightOnKg, date),
  };
}
