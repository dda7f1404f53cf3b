import { describe, expect, it } from "vitest";
import { emptyWorkoutForm, previewKcal, readWorkoutForm } from "./workoutForm";

const form = (patch: Partial<typeof emptyWorkoutForm>) => ({ ...emptyWorkoutForm, ...patch });
const man = {
  sex: "m",
  birth_year: 1990,
  height_cm: 180,
  activity_factor: 1.2,
  kcal_target: null,
} as const;

describe("workout form", () => {
  it("reads kilometres as metres, swimming as metres, steps only for walking", () => {
    expect(readWorkoutForm(form({ distance: "10,5", duration: "55" }), "2026-03-10")).toMatchObject(
      {
        type: "run",
        distance_m: 10500,
        duration_sec: 3300,
        steps: null,
      },
    );
    expect(readWorkoutForm(form({ choice: "swim", distance: "1000" }), "d")).toMatchObject({
      distance_m: 1000,
      swim_style: "leisure",
    });
    expect(readWorkoutForm(form({ choice: "walk", steps: "8000" }), "d")).toMatchObject({
      distance_m: null,
      steps: 8000,
    });
  });

  it.each([
    { distance: "-5", duration: "30" },
    { choice: "walk", steps: "-8000" },
    { distance: "5", manual: true, kcal: "-300" },
  ])("keeps Save waiting on a value below zero: %o", (patch) => {
    expect(readWorkoutForm(form(patch), "d")).toBeNull();
  });

  it("waits for a time on own types, a time, distance or steps otherwise, and a new type's name", () => {
    expect(readWorkoutForm(form({}), "d")).toBeNull();
    expect(readWorkoutForm(form({ choice: "at-gym", distance: "5" }), "d")).toBeNull();
    expect(readWorkoutForm(form({ choice: "new", duration: "30" }), "d")).toBeNull();
    expect(
      readWorkoutForm(form({ choice: "new", newTypeName: "Бокс", duration: "30" }), "d"),
    ).toMatchObject({ type: "custom", custom_type_id: null, duration_sec: 1800 });
  });

  it("previews the calories with steps converted and the new type's intensity", () => {
    const walk = form({ choice: "walk", steps: "10000" });
    const input = readWorkoutForm(walk, "d");
    if (!input) throw new Error("unreadable");
    expect(previewKcal(input, walk, [], man, 80)).toBeGreaterThan(0);
    expect(previewKcal(input, walk, [], null, 80)).toBeNull();
    const boxing = form({
      choice: "new",
      newTypeName: "Бокс",
      intensity: "vigorous",
      duration: "30",
    });
    const own = readWorkoutForm(boxing, "d");
    if (!own) throw new Error("unreadable");
    expect(previewKcal(own, boxing, [], null, 80)).toBe(320);
  });
});
