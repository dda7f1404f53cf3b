import { Temporal } from "temporal-polyfill";
import { describe, expect, it } from "vitest";
import { wallDateOf, zoneOffsetAt } from "./zoneOffset";

/** Temporal's wall clock of an instant, written as a floating ISO text with milliseconds. */
function temporalWall(epochMs: number, zone: string): string {
  const wall = Temporal.Instant.fromEpochMilliseconds(epochMs).toZonedDateTimeISO(zone);
  return `${wall.toPlainDateTime().toString({ fractionalSecondDigits: 3 })}Z`;
}

const MINUTE = 60_000;

describe("wall clocks from cached offsets", () => {
  it.each([
    // Spring gap, autumn fold.
    ["Europe/Berlin", "2026-03-29T01:00:00.000Z"],
    ["Europe/Berlin", "2026-10-25T01:00:00.000Z"],
    ["America/New_York", "2026-03-08T07:00:00.000Z"],
    ["America/New_York", "2026-11-01T06:00:00.000Z"],
    // A half-hour shift, a 45-minute offset, a zone that left DST, an offset with seconds
    // changing in the middle of a quarter hour.
    ["Australia/Lord_Howe", "2026-04-04T15:00:00.000Z"],
    ["Asia/Kathmandu", "1986-01-01T00:00:00.000Z"],
    ["Europe/Moscow", "2014-10-25T22:00:00.000Z"],
    ["Asia/Kolkata", "1905-12-31T18:38:50.000Z"],
  ])("%s around %s agrees with Temporal minute by minute", (zone, around) => {
    const centre = Date.parse(around);
    for (let at = centre - 90 * MINUTE; at <= centre + 90 * MINUTE; at += 7 * MINUTE + 1234) {
      expect(`${wallDateOf(at, zone).toISOString()}`, new Date(at).toISOString()).toBe(
        temporalWall(at, zone),
      );
    }
  });

  it("finds a transition to the second, also in the middle of a quarter hour", () => {
    const change = Date.parse("2026-03-29T01:00:00.000Z");
    // Winter time holds to the last millisecond before the change.
    expect(zoneOffsetAt(change - 1, "Europe/Berlin")).toBe(3_600_000);
    expect(zoneOffsetAt(change, "Europe/Berlin")).toBe(7_200_000);
    // Lord Howe's 30-minute shift, at 02:00 local standard time.
    const lordHowe = Date.parse("2026-10-03T15:30:00.000Z");
    expect(zoneOffsetAt(lordHowe - 1000, "Australia/Lord_Howe")).toBe(10.5 * 3_600_000);
    expect(zoneOffsetAt(lordHowe, "Australia/Lord_Howe")).toBe(11 * 3_600_000);
    // India moved from +05:21:10 to +05:30 at 18:38:50 UTC, mid quarter hour.
    const india = Date.parse("1905-12-31T18:38:50.000Z");
    expect(zoneOffsetAt(india - 1000, "Asia/Kolkata")).toBe(19_270_000);
    expect(zoneOffsetAt(india, "Asia/Kolkata")).toBe(19_800_000);
  });

  it("refuses an unknown zone", () => {
    expect(() => zoneOffsetAt(0, "Mars/Olympus_Mons")).toThrow(RangeError);
  });
});
