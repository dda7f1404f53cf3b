import { roundHalfUp } from "@data/numbers";
import { settingDefaults } from "@data/settings/defaults";
import type { ActivityKind, HealthProfile, Intensity, SwimStyle } from "./model";
import { normalizeName } from "./names";

/**
 * Workout energy: kcal = MET × kg × hours. Running and walking take their MET from the speed
 * (linear between the table's points, flat beyond its ends), swimming from the style, own types
 * from the type. The constants are the compiled defaults, never a stored setting.
 */

const metTable = settingDefaults["health.met_table"];
const STEP_FACTOR = {
  m: settingDefaults["health.step_factor_m"],
  f: settingDefaults["health.step_factor_f"],
};
const WALK_DEFAULT_KMH = settingDefaults["health.walk_default_kmh"];

export const INTENSITY_MET: Readonly<Record<Intensity, number>> = {
  light: 3,
  moderate: 5,
  vigorous: 8,
};

export interface MetActivity {
  type: ActivityKind;
  distance_m: number | null;
  duration_sec: number | null;
  swim_style: SwimStyle | null;
  /** The own type's MET (type "custom"). */
  custom_met?: number | null;
}

function interpolate(points: readonly (readonly number[])[], speed: number): number {
  const first = points[0] ?? [0, 0];
  const last = points[points.length - 1] ?? first;
  if (speed <= (first[0] ?? 0)) return first[1] ?? 0;
  if (speed >= (last[0] ?? 0)) return last[1] ?? 0;
  for (let i = 1; i < points.length; i += 1) {
    const [x1 = 0, y1 = 0] = points[i - 1] ?? [];
    const [x2 = 0, y2 = 0] = points[i] ?? [];
    if (speed <= x2) return y1 + ((y2 - y1) * (speed - x1)) / (x2 - x1);
  }
  return last[1] ?? 0;
}

export function metFor(activity: MetActivity): number | null {
  if (activity.type === "custom") {
    const met = activity.custom_met ?? 0;
    return met > 0 ? met : null;
  }
  if (activity.type === "swim") return metTable.swim[activity.swim_style ?? "leisure"];
  const { distance_m: metres, duration_sec: seconds } = activity;
  if (!metres || !seconds) return null;
  const speed = metres / 1000 / (seconds / 3600);
  return interpolate(activity.type === "run" ? metTable.run : metTable.walk, speed);
}

export function workoutKcal(activity: MetActivity, weightKg: number | null): number | null {
  if (weightKg === null || !activity.duration_sec) return null;
  const met = metFor(activity);
  if (met === null) return null;
  return roundHalfUp((met * weightKg * activity.duration_sec) / 3600);
}

/**
 * Distance (and, without a time, the duration at an easy walking pace) from steps, by the step
 * length of the person's height and sex; null when the profile lacks either.
 */
export function walkFromSteps(
  steps: number,
  profile: Pick<HealthProfile, "sex" | "height_cm"> | null,
  durationSec: number | null,
): { distance_m: number; duration_sec: number } | null {
  if (!profile?.height_cm || !profile.sex) return null;
  const distance = roundHalfUp(((steps * profile.height_cm) / 100) * STEP_FACTOR[profile.sex]);
  const duration = durationSec ?? roundHalfUp((distance / 1000 / WALK_DEFAULT_KMH) * 3600);
  return { distance_m: distance, duration_sec: duration };
}

/**
 * A typed duration in seconds: a plain number is minutes ("45", "1,5"); otherwise "m:ss" or
 * "h:mm:ss" of non-negative integers. Null when empty or unreadable.
 */
export function parseDuration(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  if (/^\d+(?:[.,]\d+)?$/.test(trimmed)) return roundHalfUp(Number(trimmed.replace(",", ".")) * 60);
  const parts = trimmed.split(":");
  if (parts.length < 2 || parts.length > 3 || !parts.every((p) => /^\d+$/.test(p))) return null;
  const [a = 0, b = 0, c = 0] = parts.map(Number);
  return parts.length === 2 ? a * 60 + b : a * 3600 + b * 60 + c;
}

const two = (n: number) => String(n).padStart(2, "0");

/** "h:mm:ss" with hours, else "m:ss". */
export function formatDuration(seconds: number): string {
  const total = Math.round(seconds);
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${m}:${two(s)}`;
}

/** Pace per kilometre ("5:30") and speed in km/h (one decimal at most) of a run or walk. */
export function paceOf(metres: number, seconds: number): { pace: string; speed: number } | null {
  if (metres <= 0 || seconds <= 0) return null;
  return {
    pace: formatDuration(Math.round(seconds / (metres / 1000))),
    speed: roundHalfUp(metres / 1000 / (seconds / 3600), 1),
  };
}

/** The offered intensity nearest to a MET; a tie goes to the lower level. */
export function nearestIntensity(met: number): Intensity {
  let best: Intensity = "light";
  for (const level of ["moderate", "vigorous"] as const) {
    if (Math.abs(INTENSITY_MET[level] - met) < Math.abs(INTENSITY_MET[best] - met)) best = level;
  }
  return best;
}

/** Which built-in workout a bot message names by its first word, or null. */
export function builtinActivityForText(text: string): "run" | "walk" | "swim" | null {
  const t = normalizeName(text);
  if (/^(?:бег|пробежка|бегал)/.test(t)) return "run";
  if (/^(?:ходьба|прогулка|шаги|гулял)/.test(t)) return "walk";
  if (/^(?:плавание|бассейн|плавал)/.test(t)) return "swim";
  return null;
}
