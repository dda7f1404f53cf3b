import { describe, expect, it } from "vitest";
import { nowTimestamp, toTimestamp } from "./time";

describe("timestamps", () => {
  it.each([
    [0, "1970-01-01T00:00:00.000Z"],
    [Date.UTC(2024, 1, 29, 23, 59, 59, 7), "2024-02-29T23:59:59.007Z"],
  ])("formats %d as a 24-character UTC text", (ms, expected) => {
    expect(nowTimestamp(() => ms)).toBe(expected);
    expect(expected).toHaveLength(24);
  });

  it("refuses dates that cannot be written in 24 characters", () => {
    expect(() => toTimestamp(new Date(Date.UTC(10000, 0, 1)))).toThrow(RangeError);
  });
});
