import { describe, expect, it } from "vitest";
import {
  dailyKcalTarget,
  eatenBarPercent,
  isProfileComplete,
  isTargetTooLow,
  restingKcal,
  weightAt,
} from "./energyTarget";
import { ACTIVITY_FACTORS, type HealthProfile } from "./model";

const man: HealthProfile = {
  sex: "m",
  birth_year: 1996,
  height_cm: 180,
  activity_factor: 1.2,
  kcal_target: null,
};
const woman: HealthProfile = { ...man, sex: "f", birth_year: 1990, height_cm: 165 };

describe("daily calorie target", () => {
  it("follows Mifflin–St Jeor for both sexes", () => {
    expect(restingKcal("m", 80, 180, 30)).toBe(1780);
    expect(restingKcal("f", 60, 165, 36)).toBe(1290.25);
    expect(dailyKcalTarget(man, 80, "2026-03-10")).toBe(2136);
    expect(dailyKcalTarget({ ...woman, activity_factor: 1.375 }, 60, "2026-07-01")).toBe(1774);
  });

  it.each(ACTIVITY_FACTORS.flatMap((factor) => [["m", factor] as const, ["f", factor] as const]))(
    "%s at factor %s multiplies the resting energy and rounds half up",
    (sex, factor) => {
      const profile = { ...man, sex, activity_factor: factor };
      const resting = restingKcal(sex, 80, 180, 30);
      expect(dailyKcalTarget(profile, 80, "2026-01-01")).toBe(Math.round(resting * factor));
      // A custom target replaces the computed one whatever the level.
      expect(dailyKcalTarget({ ...profile, kcal_target: 1900 }, 80, "2026-01-01")).toBe(1900);
    },
  );

  it("uses the default factor when the profile has none", () => {
    expect(dailyKcalTarget({ ...man, activity_factor: null }, 80, "2026-03-10")).toBe(2136);
  });

  it("is null without the data, except for a custom target", () => {
    expect(dailyKcalTarget(null, 80, "2026-03-10")).toBeNull();
    expect(dailyKcalTarget(man, null, "2026-03-10")).toBeNull();
    expect(dailyKcalTarget({ ...man, height_cm: 0 }, 80, "2026-03-10")).toBeNull();
    const custom = { ...man, sex: null, height_cm: null, kcal_target: 1500 };
    expect(dailyKcalTarget(custom, null, "2026-03-10")).toBe(1500);
    // A custom target of 0 is no custom target.
    expect(dailyKcalTarget({ ...man, kcal_target: 0 }, 80, "2026-03-10")).toBe(2136);
    expect(isProfileComplete({ ...man, birth_year: null })).toBe(false);
  });

  it("flags a low custom target from 1 to 1199", () => {
    expect([null, 0, 1000, 1199, 1200].map((v) => isTargetTooLow(v))).toEqual([
      false,
      false,
      true,
      true,
      false,
    ]);
  });

  it("takes the latest weighing on or before the day", () => {
    const list = [
      { date: "2026-03-01", kg: 80 },
      { date: "2026-03-05", kg: 79 },
    ];
    expect(weightAt(list, "2026-02-28")).toBeNull();
    expect(weightAt(list, "2026-03-04")).toBe(80);
    expect(weightAt(list, "2026-03-05")).toBe(79);
  });

  it("widens the eaten bar's allowance by the workouts", () => {
    expect(eatenBarPercent(1000, 2000, 0)).toBe(50);
    expect(eatenBarPercent(1000, 1500, 500)).toBe(50);
    expect(eatenBarPercent(3000, 2000, 0)).toBe(100);
    expect(eatenBarPercent(0, null, 0)).toBe(0);
  });
});
