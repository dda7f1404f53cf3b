import { describe, expect, it } from "vitest";
import {
  builtinActivityForText,
  formatDuration,
  metFor,
  nearestIntensity,
  paceOf,
  parseDuration,
  walkFromSteps,
  workoutKcal,
} from "./activityEnergy";
import type { MetActivity } from "./activityEnergy";

const run = (km: number, minutes: number): MetActivity => ({
  type: "run",
  distance_m: km * 1000,
  duration_sec: minutes * 60,
  swim_style: null,
});

describe("workout energy", () => {
  it.each([
    ["running 10 km in 55 min at 70 kg", run(10, 55), 70, 10.71, 687],
    ["running below the table (6.67 km/h)", run(5, 45), 70, 8.3, 436],
    ["running above the table (20 km/h)", run(10, 30), 70, 14.5, 508],
    ["walking 5 km in 1 h at 80 kg", { ...run(5, 60), type: "walk" }, 80, 3.7, 296],
    [
      "swimming without a style",
      { type: "swim", distance_m: 1000, duration_sec: 2400, swim_style: null },
      60,
      6,
      240,
    ],
    [
      "swimming butterfly",
      { type: "swim", distance_m: 500, duration_sec: 600, swim_style: "butterfly" },
      60,
      13.8,
      138,
    ],
    [
      "an own type",
      { type: "custom", distance_m: null, duration_sec: 3600, swim_style: null, custom_met: 5 },
      80,
      5,
      400,
    ],
  ] as const)("%s", (_, activity, kg, met, kcal) => {
    expect(metFor(activity)).toBeCloseTo(met, 2);
    expect(workoutKcal(activity, kg)).toBe(kcal);
  });

  it("has no calories without weight, time, distance or a positive MET", () => {
    expect(workoutKcal(run(10, 55), null)).toBeNull();
    expect(workoutKcal({ ...run(10, 55), duration_sec: 0 }, 70)).toBeNull();
    expect(workoutKcal({ ...run(10, 55), distance_m: null }, 70)).toBeNull();
    const own = { type: "custom", distance_m: null, duration_sec: 600, swim_style: null } as const;
    expect(workoutKcal({ ...own, custom_met: 0 }, 70)).toBeNull();
  });

  it("turns steps into distance by height and sex", () => {
    expect(walkFromSteps(10000, { sex: "m", height_cm: 180 }, null)).toEqual({
      distance_m: 7470,
      duration_sec: 5378,
    });
    expect(walkFromSteps(10000, { sex: "f", height_cm: 165 }, 3600)).toEqual({
      distance_m: 6815,
      duration_sec: 3600,
    });
    expect(walkFromSteps(8000, { sex: "m", height_cm: null }, null)).toBeNull();
    expect(walkFromSteps(8000, null, null)).toBeNull();
  });

  it.each([
    ["45", 2700],
    ["1,5", 90],
    ["1.5", 90],
    ["45:30", 2730],
    ["1:02:03", 3723],
    ["1:2:3:4", null],
    ["-5", null],
    ["", null],
    ["abc", null],
  ])("reads the duration %s as %s s", (text, seconds) => {
    expect(parseDuration(text)).toBe(seconds);
  });

  it("shows durations, pace and speed", () => {
    expect([59.6, 2730, 3723].map(formatDuration)).toEqual(["1:00", "45:30", "1:02:03"]);
    expect(paceOf(10000, 3300)).toEqual({ pace: "5:30", speed: 10.9 });
    expect(paceOf(0, 3300)).toBeNull();
  });

  it("picks the nearest intensity, the lower one on a tie", () => {
    expect([2, 4, 5, 6.5, 7.5, 12].map(nearestIntensity)).toEqual([
      "light",
      "light",
      "moderate",
      "moderate",
      "vigorous",
      "vigorous",
    ]);
  });

  it("recognises a built-in workout by the message's first word", () => {
    expect(
      ["Бег 5 км", "пробежка", "Прогулка 3 км", "бассейн 1000", "йога"].map(builtinActivityForText),
    ).toEqual(["run", "run", "walk", "swim", null]);
  });
});
