import { describe, expect, it, vi } from "vitest";
import { deferred } from "./deferred";

interface Reads {
  twice(n: number): Promise<number>;
  fail(): Promise<never>;
}

describe("deferred", () => {
  it("loads once on first use, forwards calls, and is not taken for a promise", async () => {
    const load = vi.fn(async (): Promise<Reads> => ({
      twice: async (n) => n * 2,
      fail: async () => Promise.reject(new Error("no")),
    }));
    const reads = deferred(load);
    expect(load).not.toHaveBeenCalled();
    expect(await Promise.resolve(reads)).toBe(reads);
    expect(JSON.stringify({ reads })).toBe('{"reads":{}}');
    expect(String(reads)).toBe("[object Object]");
    expect(await Promise.all([reads.twice(2), reads.twice(5)])).toEqual([4, 10]);
    await expect(reads.fail()).rejects.toThrow("no");
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("tries to load again after a failed load", async () => {
    let attempts = 0;
    const reads = deferred<Pick<Reads, "twice">>(async () => {
      attempts += 1;
      if (attempts === 1) throw new Error("offline");
      return { twice: async (n: number) => n * 2 };
    });
    await expect(reads.twice(1)).rejects.toThrow("offline");
    expect(await reads.twice(3)).toBe(6);
  });
});
