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

describe("toast stack", () => {
  it("keeps errors for 8 s and everything else for 2.5 s", () => {
    expect([toastDuration("error"), toastDuration("info"), toastDuration("success")]).toEqual([
      8000, 2500, 2500,
    ]);
  });

  it("puts the newest last and removes only the dismissed one", () => {
    const one = { id: 1, kind: "info", text: "a" } as const;
    const two = { id: 2, kind: "error", text: "b" } as const;
    const stack = pushToast(pushToast([], one), two);
    expect(stack.map((toast) => toast.id)).toEqual([1, 2]);
    expect(dropToast(stack, 1)).toEqual([two]);
  });
});
