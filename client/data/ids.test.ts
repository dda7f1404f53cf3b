import { describe, expect, it } from "vitest";
import { createIdGenerator } from "./ids";

const uuidV7 = /^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

function generatorAt(times: number[], counterSeed = 0x7f) {
  let call = 0;
  return createIdGenerator({
    now: () => times[Math.min(call++, times.length - 1)] ?? 0,
    randomBytes: (n) => new Uint8Array(n).fill(counterSeed),
  });
}

const timestampOf = (id: string) => parseInt(id.replace(/-/g, "").slice(0, 12), 16);
const counterOf = (id: string) => parseInt(id.replace(/-/g, "").slice(13, 16), 16);

describe("identifier generator", () => {
  it("lays out time, version, counter and variant", () => {
    const id = generatorAt([0x0123456789ab], 0x05)();
    expect(id).toMatch(uuidV7);
    expect(id.startsWith("01234567-89ab-7")).toBe(true);
    expect(counterOf(id)).toBe(0x05 << 4);
  });

  it("keeps ids of one millisecond distinct and increasing", () => {
    const next = generatorAt([1_700_000_000_000]);
    const first = next();
    const second = next();
    expect(second).not.toBe(first);
    expect(second > first).toBe(true);
    expect(counterOf(second)).toBe(counterOf(first) + 1);
  });

  it("pushes the timestamp forward when 4096 ids share one millisecond", () => {
    const t = 1_700_000_000_000;
    // The highest random start (2032) leaves room for 2064 ids before the counter wraps.
    const next = generatorAt([t], 0x7f);
    const ids = Array.from({ length: 4096 }, () => next());
    expect(new Set(ids).size).toBe(4096);
    expect([...ids].sort()).toEqual(ids);
    expect(timestampOf(ids[2063]!)).toBe(t);
    expect(counterOf(ids[2063]!)).toBe(4095);
    expect(timestampOf(ids[2064]!)).toBe(t + 1);
    expect(counterOf(ids[2064]!)).toBe(0);
    expect(timestampOf(ids[4095]!)).toBe(t + 1);
  });

  it("stays increasing when the clock steps back", () => {
    const next = generatorAt([2_000, 1_000, 1_500, 2_500]);
    const ids = [next(), next(), next(), next()];
    expect([...ids].sort()).toEqual(ids);
    expect(timestampOf(ids[1]!)).toBe(2_000);
    expect(timestampOf(ids[3]!)).toBe(2_500);
  });
});
