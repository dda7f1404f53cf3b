import { describe, expect, it } from "vitest";
import { harnessApiBase, loopbackApiBase } from "./apiBase";

describe("the harness's API address", () => {
  it.each<[string | null, string | null]>([
    ["http://127.0.0.1:40123", "http://127.0.0.1:40123"],
    ["http://localhost:9/api/", "http://localhost:9/api"],
    ["https://127.0.0.1:1", null],
    ["http://evil.example:80", null],
    ["http://127.0.0.1.evil.example", null],
    ["http://user:pw@127.0.0.1:1", null],
    ["javascript:alert(1)", null],
    ["not a url", null],
    [null, null],
  ])("%s → %s", (given, expected) => expect(loopbackApiBase(given)).toBe(expected));

  it("is remembered for later loads of the tab", () => {
    const saved = new Map<string, string>();
    const storage = {
      getItem: (k: string) => saved.get(k) ?? null,
      setItem: (k: string, v: string) => void saved.set(k, v),
    };
    expect(harnessApiBase("?api=http://127.0.0.1:5000", storage)).toBe("http://127.0.0.1:5000");
    expect(harnessApiBase("", storage)).toBe("http://127.0.0.1:5000");
    expect(harnessApiBase("", undefined)).toBeNull();
  });
});
