import { roundHalfUp } from "@data/numbers";
import type { HealthProfile, Weighing } from "./model";

/**
 * The daily calorie target. A custom target wins outright; otherwise the Mifflin–St Jeor resting
 * energy of the day's weight times the everyday activity factor. Workouts are not in the factor:
 * their calories are added on top where the day's balance is drawn.
 */

export const DEFAULT_ACTIVITY_FACTOR = 1.2;
export const MIN_KCAL_TARGET = 1200;

export function restingKcal(
  sex: string | null,
  weightKg: number,
  heightCm: number,
  ageYears: number,
): number {
  return 10 * weightKg + 6.25 * heightCm - 5 * ageYears + (sex === "m" ? 5 : -161);
}

export function isProfileComplete(profile: HealthProfile | null): boolean {
  return Boolean(profile && profile.sex && profile.birth_year && profile.height_cm);
}

/** Integer kcal, or null when there is neither a custom target nor the data to compute one. */
export function dailyKcalTarget(
  profile: HealthProfile | null,
  weightKg: number | null,
  date: string,
  defaultFactor = DEFAULT_ACTIVITY_FACTOR,
): number | null {
  if (profile?.kcal_target) return profile.kcal_target;
  if (!profile || !isProfileComplete(profile) || weightKg === null) return null;
  // Whether the birthday has passed that year does not matter for a daily estimate.
  const age = Number(date.slice(0, 4)) - (profile.birth_year ?? 0);
  const resting = restingKcal(profile.sex, weightKg, profile.height_cm ?? 0, age);
  return roundHalfUp(resting * (profile.activity_factor ?? defaultFactor));
}

export function isTargetTooLow(value: number | null, minimum = MIN_KCAL_TARGET): boolean {
  return value !== null && value > 0 && value < minimum;
}

/** The weight of the latest weighing on or before `date` in a loaded list, or null. */
export function weightAt(weighings: readonly Pick<Weighing, "date" | "kg">[], date: string) {
  let best: { date: string; kg: number } | null = null;
  for (const weighing of weighings) {
    if (weighing.date <= date && (best === null || weighing.date > best.date)) best = weighing;
  }
  return best?.kg ?? null;
}

/** Width in percent of the eaten bar: workouts widen the allowance; a missing target counts 0. */
export function eatenBarPercent(eaten: number, target: number | null, burned: number): number {
  return (eaten / Math.max(eaten, (target ?? 0) + burned, 1)) * 100;
}
