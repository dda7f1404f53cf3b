import { describe, expect, it } from "vitest";
import { profileFromForm, readLenientNumber } from "./formNumbers";

describe("health form numbers", () => {
  it.each([
    ["72,5", 72.5],
    [" 180 ", 180],
    ["", null],
    ["abc", null],
    ["1,5,5", null],
  ])("reads %j as %s", (text, value) => {
    expect(readLenientNumber(text)).toBe(value);
  });

  it("stores the year truncated and the target rounded, a blank or zero target as none", () => {
    const form = {
      sex: "f",
      birthYear: "1990.7",
      height: "165,5",
      factor: "1.375",
      target: "1999.5",
    } as const;
    expect(profileFromForm(form)).toEqual({
      sex: "f",
      birth_year: 1990,
      height_cm: 165.5,
      activity_factor: 1.375,
      kcal_target: 2000,
    });
    expect(profileFromForm({ ...form, target: "0" })?.kcal_target).toBeNull();
    expect(profileFromForm({ ...form, target: "" })?.kcal_target).toBeNull();
    // A negative target cannot be true: Save waits instead of storing it.
    expect(profileFromForm({ ...form, target: "-1800" })).toBeNull();
    expect(profileFromForm({ ...form, sex: "" })).toBeNull();
    expect(profileFromForm({ ...form, height: "0" })).toBeNull();
  });
});
