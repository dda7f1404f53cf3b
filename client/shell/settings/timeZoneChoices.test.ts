import { describe, expect, it } from "vitest";
import {
  cityOf,
  filterTimeZoneChoices,
  formatOffset,
  offsetMinutesOf,
  supportedTimeZones,
  timeZoneChoices,
} from "./timeZoneChoices";

const winter = new Date("2026-01-15T12:00:00Z");
const summer = new Date("2026-07-15T12:00:00Z");

describe("time-zone choices", () => {
  it("offers every zone of the runtime, far more than a short list", () => {
    const zones = supportedTimeZones(["Europe/Moscow"]);
    expect(zones.length).toBeGreaterThan(300);
    expect(zones).toEqual(
      expect.arrayContaining(["Europe/Moscow", "America/New_York", "Asia/Tokyo"]),
    );
  });

  it.each([
    ["America/New_York", "New York"],
    ["America/Argentina/Buenos_Aires", "Buenos Aires"],
    ["UTC", "UTC"],
  ])("%s is shown as %s", (zone, city) => {
    expect(cityOf(zone)).toBe(city);
  });

  it.each([
    ["Europe/Moscow", winter, 180],
    ["Europe/Berlin", winter, 60],
    ["Europe/Berlin", summer, 120],
    ["Asia/Kolkata", winter, 330],
    ["America/St_Johns", winter, -210],
    ["UTC", winter, 0],
    ["Nowhere/Atlantis", winter, null],
  ])("%s at %s is %s minutes east of UTC", (zone, at, minutes) => {
    expect(offsetMinutesOf(zone, at)).toBe(minutes);
  });

  it.each([
    [0, "UTC"],
    [330, "UTC+05:30"],
    [-210, "UTC\u221203:30"],
  ])("offset %i is written %s", (minutes, text) => {
    expect(formatOffset(minutes)).toBe(text);
  });

  it("sorts by offset, then by city, and leaves out unknown zones", () => {
    const choices = timeZoneChoices(
      ["Europe/Warsaw", "America/New_York", "Europe/Berlin", "Nowhere/Atlantis", "Asia/Tokyo"],
      winter,
      "en-GB",
    );
    expect(choices.map((choice) => choice.id)).toEqual([
      "America/New_York",
      "Europe/Berlin",
      "Europe/Warsaw",
      "Asia/Tokyo",
    ]);
  });

  it("finds zones by city with spaces, by identifier, by localized name and by offset", () => {
    const choices = timeZoneChoices(
      ["America/New_York", "Europe/Berlin", "Asia/Kolkata", "America/St_Johns"],
      winter,
      "de-DE",
    );
    const ids = (query: string) => filterTimeZoneChoices(choices, query).map((c) => c.id);
    expect(ids("new york")).toEqual(["America/New_York"]);
    expect(ids("  NEW_YORK ")).toEqual(["America/New_York"]);
    expect(ids("europe/")).toEqual(["Europe/Berlin"]);
    expect(ids("mitteleuropäische")).toEqual(["Europe/Berlin"]);
    expect(ids("+05:30")).toEqual(["Asia/Kolkata"]);
    expect(ids("utc-03")).toEqual(["America/St_Johns"]);
    expect(ids("")).toHaveLength(4);
    expect(ids("atlantis")).toEqual([]);
  });
});
