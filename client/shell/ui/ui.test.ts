import { describe, expect, it } from "vitest";
import { clampProgress } from "./progress";
import { dropToast, pushToast, toastDuration } from "./toastQueue";

describe("progress bar value", () => {
  it.each([
    [-5, 0],
    [0, 0],
    [42.4, 42],
    [42.5, 43],
    [100, 100],
    [250, 100],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 100],
  ])("%d is drawn as %d", (value, shown) => {
    expect(clampProgress(value)).toBe(shown);
  });
});

describe("toast area", () => {
  it("keeps errors for 8 s, offered actions for 6 s and everything else for 2.5 s", () => {
    const undo = { label: "Undo", onAction: () => undefined };
    expect([
      toastDuration({ kind: "error" }),
      toastDuration({ kind: "success", action: undo }),
      toastDuration({ kind: "info" }),
      toastDuration({ kind: "success" }),
    ]).toEqual([8000, 6000, 2500, 2500]);
  });

  it("shows one message at a time: the newest replaces the one on screen", () => {
    const one = { id: 1, kind: "info", text: "a" } as const;
    const two = { id: 2, kind: "error", text: "b" } as const;
    const shown = pushToast(pushToast([], one), two);
    expect(shown).toEqual([two]);
    expect(dropToast(shown, 1)).toEqual([two]);
    expect(dropToast(shown, 2)).toEqual([]);
  });
});
