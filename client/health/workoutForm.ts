import { roundHalfUp } from "@data/numbers";
import { INTENSITY_MET, parseDuration, walkFromSteps, workoutKcal } from "./activityEnergy";
import { isNegativeNumber, readLenientNumber } from "./formNumbers";
import type {
  Activity,
  ActivityInput,
  ActivityKind,
  ActivityType,
  HealthProfile,
  Intensity,
  SwimStyle,
} from "./model";

/** The workout dialog's fields as typed, and what they mean once read. */
export interface WorkoutForm {
  /** A built-in kind, an own type's id, or "new" for a type created with the workout. */
  choice: string;
  newTypeName: string;
  intensity: Intensity;
  distance: string;
  duration: string;
  steps: string;
  style: SwimStyle;
  manual: boolean;
  kcal: string;
  note: string;
}

export const emptyWorkoutForm: WorkoutForm = {
  choice: "run",
  newTypeName: "",
  intensity: "moderate",
  distance: "",
  duration: "",
  steps: "",
  style: "leisure",
  manual: false,
  kcal: "",
  note: "",
};

const BUILTIN = new Set(["run", "walk", "swim"]);

export function kindOfChoice(choice: string): ActivityKind {
  return BUILTIN.has(choice) ? (choice as ActivityKind) : "custom";
}

export function workoutFormOf(activity: Activity): WorkoutForm {
  const km = activity.type === "swim" ? activity.distance_m : (activity.distance_m ?? 0) / 1000;
  return {
    ...emptyWorkoutForm,
    choice: activity.type === "custom" ? (activity.custom_type_id ?? "run") : activity.type,
    distance: activity.distance_m === null ? "" : String(km),
    duration:
      activity.duration_sec === null ? "" : String(roundHalfUp(activity.duration_sec / 60, 2)),
    steps: activity.steps === null ? "" : String(activity.steps),
    style: activity.swim_style ?? "leisure",
    manual: activity.kcal_manual,
    kcal: activity.kcal_manual && activity.kcal !== null ? String(activity.kcal) : "",
    note: activity.note ?? "",
  };
}

/** The fields holding a value below zero, which no workout can have. */
export function negativeWorkoutFields(form: WorkoutForm): ("distance" | "steps" | "kcal")[] {
  const fields: ("distance" | "steps" | "kcal")[] = [];
  if (isNegativeNumber(form.distance)) fields.push("distance");
  if (isNegativeNumber(form.steps)) fields.push("steps");
  if (form.manual && isNegativeNumber(form.kcal)) fields.push("kcal");
  return fields;
}

/** The workout the form describes (the new type's id still to be filled), or null if Save waits. */
export function readWorkoutForm(form: WorkoutForm, date: string): ActivityInput | null {
  const kind = kindOfChoice(form.choice);
  const duration = parseDuration(form.duration);
  const distanceTyped = readLenientNumber(form.distance);
  const steps = readLenientNumber(form.steps);
  if (form.choice === "new" && form.newTypeName.trim() === "") return null;
  if (negativeWorkoutFields(form).length > 0) return null;
  if (kind === "custom" ? duration === null : duration === null && !distanceTyped && !steps) {
    return null;
  }
  const distance =
    kind === "custom" || !distanceTyped
      ? null
      : kind === "swim"
        ? distanceTyped
        : Math.round(distanceTyped * 1000);
  return {
    date,
    type: kind,
    custom_type_id: kind === "custom" && form.choice !== "new" ? form.choice : null,
    distance_m: distance,
    duration_sec: duration,
    steps: kind === "walk" && steps ? Math.round(steps) : null,
    swim_style: kind === "swim" ? form.style : null,
    note: form.note.trim() === "" ? null : form.note.trim(),
    kcal_override: form.manual ? readLenientNumber(form.kcal) : null,
  };
}

/** The live calorie preview, with the steps conversion applied as the repository does. */
export function previewKcal(
  input: ActivityInput,
  form: WorkoutForm,
  types: readonly ActivityType[],
  profile: HealthProfile | null,
  weightKg: number | null,
): number | null {
  let { distance_m: distance, duration_sec: duration } = input;
  if (input.type === "walk" && distance === null && input.steps !== null) {
    const derived = walkFromSteps(input.steps, profile, duration);
    if (derived) ({ distance_m: distance, duration_sec: duration } = derived);
  }
  const met =
    form.choice === "new"
      ? INTENSITY_MET[form.intensity]
      : (types.find((type) => type.id === input.custom_type_id)?.met ?? null);
  return workoutKcal(
    { ...input, distance_m: distance, duration_sec: duration, custom_met: met },
    weightKg,
  );
}
