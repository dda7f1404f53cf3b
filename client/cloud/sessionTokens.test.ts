import { describe, expect, it, vi } from "vitest";
import { HttpError, OfflineError } from "./errors";
import { createSessionTokens, type FetchFn } from "./sessionTokens";

function holder(refresh: string | null = "r1") {
  return {
    getRefresh: () => refresh,
    setRefresh: vi.fn(async () => undefined),
    onSignedOut: vi.fn(),
  };
}

const answer = (status: number, body: unknown) => async () =>
  new Response(JSON.stringify(body), { status });

describe("session tokens", () => {
  it("shares one refresh between concurrent callers and rotates the token", async () => {
    const fetchFn = vi.fn<FetchFn>(answer(200, { access: "a1", refresh: "r2" }));
    const h = holder();
    const tokens = createSessionTokens("http://api.test", fetchFn, h);
    expect(await Promise.all([tokens.refresh(), tokens.refresh()])).toEqual([true, true]);
    expect(fetchFn).toHaveBeenCalledOnce();
    expect(fetchFn.mock.calls[0]?.[0]).toBe("http://api.test/auth/refresh");
    expect(JSON.parse(String(fetchFn.mock.calls[0]?.[1].body))).toEqual({ refresh: "r1" });
    expect(h.setRefresh).toHaveBeenCalledWith("r2");
    expect(tokens.access()).toBe("a1");
  });

  it("signs out on 401 and answers false", async () => {
    const h = holder();
    const tokens = createSessionTokens("http://api.test", answer(401, { error: "bad" }), h);
    expect(await tokens.refresh()).toBe(false);
    expect(h.onSignedOut).toHaveBeenCalledOnce();
  });

  it.each([
    ["no answer", async () => Promise.reject(new TypeError("fetch failed")), OfflineError],
    ["a server error", answer(503, { message: "later" }), HttpError],
  ])("raises on %s", async (_name, fetchFn, kind) => {
    const tokens = createSessionTokens("http://api.test", fetchFn, holder());
    await expect(tokens.refresh()).rejects.toBeInstanceOf(kind);
  });

  it("answers false without a refresh token and sends nothing", async () => {
    const fetchFn = vi.fn<FetchFn>();
    expect(await createSessionTokens("http://api.test", fetchFn, holder(null)).refresh()).toBe(
      false,
    );
    expect(fetchFn).not.toHaveBeenCalled();
  });
});
