import { describe, expect, it } from "vitest";
import { agendaKeyTarget } from "./AgendaView";

// Rows of three days: two on the 1st, one on the 3rd, two on the 4th.
const rows = ["2026-03-01", "2026-03-01", "2026-03-03", "2026-03-04", "2026-03-04"];

describe("arrow keys in the agenda", () => {
  it.each([
    ["ArrowDown", 0, 1],
    ["ArrowDown", 4, null],
    ["ArrowUp", 2, 1],
    ["ArrowUp", 0, null],
    // Left and right land on the first row of the neighbouring day.
    ["ArrowRight", 0, 2],
    ["ArrowRight", 1, 2],
    ["ArrowRight", 3, null],
    ["ArrowLeft", 4, 2],
    ["ArrowLeft", 2, 0],
    ["ArrowLeft", 1, null],
    ["Enter", 1, null],
  ] as const)("%s from row %i goes to %s", (key, from, target) => {
    expect(agendaKeyTarget(key, rows, from)).toBe(target);
  });
});
