import { describe, expect, it } from "vitest";
import { formatRefRange, labStatus, parseRefRange } from "./labRanges";

const row = (value: string, ref_low: number | null, ref_high: number | null) => ({
  value,
  ref_low,
  ref_high,
});

describe("labStatus", () => {
  it.each([
    ["5,2", 3.5, 5.5, "normal"],
    ["<0.1", null, 0.5, "normal"],
    ["положительный", 0, 1, null],
    ["6,0", null, 5.5, "high"],
    ["3.4", 3.5, 5.5, "low"],
    ["3.5", 3.5, 5.5, "normal"],
    ["5.5", 3.5, 5.5, "normal"],
    ["-2", -1, 2, "low"],
    ["1 200", 100, 1000, "high"],
    ["12 г/л", null, null, null],
    ["", 1, 2, null],
    ["7.1 (повторно 4)", 1, 5, "high"],
  ] as const)("%s within %s…%s is %s", (value, low, high, verdict) => {
    expect(labStatus(row(value, low, high))).toBe(verdict);
  });
});

describe("parseRefRange", () => {
  it.each([
    ["120–160", 120, 160],
    ["120-160", 120, 160],
    ["120 — 160", 120, 160],
    ["< 5,5", null, 5.5],
    ["<=5.5", null, 5.5],
    [">=3", 3, null],
    ["> 0,5", 0.5, null],
    ["-1-2", -1, 2],
    ["-2 – -1", -2, -1],
    ["3,5 - 5,5", 3.5, 5.5],
    ["норма", null, null],
    ["", null, null],
    ["   ", null, null],
    ["1-2-3", null, null],
    ["<", null, null],
    ["5", null, null],
  ] as const)("%j gives %s…%s", (text, ref_low, ref_high) => {
    expect(parseRefRange(text)).toEqual({ ref_low, ref_high });
  });

  it("reads back what formatRefRange writes", () => {
    for (const bounds of [
      { ref_low: 3.5, ref_high: 5.5 },
      { ref_low: null, ref_high: 0.5 },
      { ref_low: -1, ref_high: null },
      { ref_low: -2, ref_high: -1 },
      { ref_low: null, ref_high: null },
    ]) {
      expect(parseRefRange(formatRefRange(bounds))).toEqual(bounds);
    }
  });
});

describe("formatRefRange", () => {
  it.each([
    [120, 160, "120–160"],
    [null, 5.5, "< 5.5"],
    [3, null, "> 3"],
    [null, null, ""],
    [0, 0, "0–0"],
  ] as const)("%s…%s reads %j", (ref_low, ref_high, text) => {
    expect(formatRefRange({ ref_low, ref_high })).toBe(text);
  });
});
