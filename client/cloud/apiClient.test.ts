import { describe, expect, it, vi } from "vitest";
import { ApiClient, type FetchFn, type TokenHolder } from "./apiClient";
import { HttpError, OfflineError } from "./errors";

function holder(refresh: string | null = "r1"): TokenHolder & {
  setRefresh: ReturnType<typeof vi.fn>;
  onSignedOut: ReturnType<typeof vi.fn>;
} {
  return {
    getRefresh: () => refresh,
    setRefresh: vi.fn(async () => undefined),
    onSignedOut: vi.fn(),
  };
}

const json = (status: number, body: unknown) =>
  new Response(body === undefined ? null : JSON.stringify(body), { status });

/** A fake server: answers by "METHOD path", recording every call. */
function server(routes: Record<string, (init: RequestInit) => Response | Promise<Response>>) {
  const calls: { key: string; init: RequestInit }[] = [];
  const fetchFn = vi.fn<FetchFn>(async (url, init) => {
    const key = `${init.method} ${url.replace("http://api.test", "")}`;
    calls.push({ key, init });
    const route = routes[key];
    if (!route) throw new TypeError("fetch failed");
    return route(init);
  });
  const count = (key: string) => calls.filter((c) => c.key === key).length;
  return { fetchFn, calls, count };
}

const headersOf = (init: RequestInit) => init.headers as Record<string, string>;

describe("ApiClient.raw", () => {
  it.each<[string, Response, unknown]>([
    ["204 yields nothing", new Response(null, { status: 204 }), undefined],
    ["202 with a non-JSON body yields {}", new Response("accepted", { status: 202 }), {}],
    ["202 with a body yields it", json(202, { queued: 1 }), { queued: 1 }],
    ["200 with a JSON body yields it", json(200, { country: "PL" }), { country: "PL" }],
    ["200 with an empty body yields {}", new Response("", { status: 200 }), {}],
  ])("%s", async (_name, response, expected) => {
    const api = new ApiClient("http://api.test", holder(), async () => response);
    expect(await api.raw("GET", "/geo", undefined, false)).toEqual(expected);
  });

  it("sends JSON and the bearer token only when asked to", async () => {
    const { fetchFn, calls } = server({
      "POST /feedback": () => json(200, {}),
      "GET /me": () => json(200, {}),
      "POST /telegram/link": () => json(200, {}),
    });
    const api = new ApiClient("http://api.test", holder(), fetchFn);
    api.setAccess("a1");
    await api.raw("POST", "/feedback", { text: "hi" });
    await api.raw("GET", "/me", undefined, false);
    await api.raw("POST", "/telegram/link");
    expect(headersOf(calls[0]!.init)).toEqual({
      "content-type": "application/json",
      authorization: "Bearer a1",
    });
    expect(calls[0]!.init.body).toBe('{"text":"hi"}');
    expect(headersOf(calls[1]!.init)).toEqual({});
    expect(headersOf(calls[2]!.init)).toEqual({ authorization: "Bearer a1" });
    expect(calls[2]!.init.body).toBeUndefined();
  });

  it("reports failures as OfflineError or HttpError with the body's message", async () => {
    const offline = new ApiClient("http://api.test", holder(), async () => {
      throw new TypeError("fetch failed");
    });
    await expect(offline.raw("GET", "/me")).rejects.toBeInstanceOf(OfflineError);

    const refused = new ApiClient("http://api.test", holder(), async () =>
      json(400, { error: "bad_body", message: "text is required" }),
    );
    const failure = await refused.raw("POST", "/feedback", {}).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(HttpError);
    expect(failure).toMatchObject({ status: 400, message: "text is required" });

    const plain = new ApiClient(
      "http://api.test",
      holder(),
      async () => new Response("oops", { status: 502 }),
    );
    await expect(plain.raw("GET", "/me")).rejects.toMatchObject({
      status: 502,
      body: {},
      message: "HTTP 502",
    });
  });
});

describe("ApiClient.request and refresh", () => {
  it("two calls without an access token share one refresh, which rotates the token", async () => {
    const s = server({
      "POST /auth/refresh": async () => {
        await new Promise((r) => setTimeout(r, 5));
        return json(200, { access: "a1", refresh: "r2" });
      },
      "GET /me": (init) =>
        headersOf(init).authorization === "Bearer a1"
          ? json(200, { has_telegram: true })
          : json(401, {}),
    });
    const h = holder();
    const api = new ApiClient("http://api.test", h, s.fetchFn);
    const answers = await Promise.all([api.request("GET", "/me"), api.request("GET", "/me")]);
    expect(answers).toEqual([{ has_telegram: true }, { has_telegram: true }]);
    expect(s.count("POST /auth/refresh")).toBe(1);
    expect(JSON.parse(String(s.calls[0]!.init.body))).toEqual({ refresh: "r1" });
    expect(h.setRefresh).toHaveBeenCalledExactlyOnceWith("r2");
    expect(api.refreshing).toBeNull();
  });

  it("repeats a call once after a 401 and a successful refresh; a second 401 is the failure", async () => {
    let meAnswers = [json(401, { error: "unauthorized" }), json(200, { email: "x@y" })];
    const s = server({
      "POST /auth/refresh": () => json(200, { access: "a2", refresh: "r2" }),
      "GET /me": () => meAnswers.shift() ?? json(401, { error: "unauthorized" }),
    });
    const api = new ApiClient("http://api.test", holder(), s.fetchFn);
    api.setAccess("stale");
    expect(await api.request("GET", "/me")).toEqual({ email: "x@y" });
    expect(s.count("GET /me")).toBe(2);

    meAnswers = [];
    const failure = await api.request("GET", "/me").catch((e: unknown) => e);
    expect(failure).toMatchObject({ status: 401 });
    expect(s.count("GET /me")).toBe(4);
    expect(s.count("POST /auth/refresh")).toBe(2);
  });

  it("a 401 to the refresh drops the token, signs out and answers false", async () => {
    const s = server({
      "POST /auth/refresh": () => json(401, { error: "invalid_refresh" }),
      "GET /me": () => json(401, {}),
    });
    const h = holder();
    const api = new ApiClient("http://api.test", h, s.fetchFn);
    api.setAccess("stale");
    await expect(api.request("GET", "/me")).rejects.toMatchObject({ status: 401 });
    expect(api.hasAccess()).toBe(false);
    expect(h.onSignedOut).toHaveBeenCalledOnce();
  });

  it.each([
    ["no answer", () => Promise.reject(new TypeError("fetch failed")), OfflineError],
    ["a server error", async () => json(503, { message: "later" }), HttpError],
  ])("a refresh meeting %s raises it", async (_name, answer, kind) => {
    const api = new ApiClient("http://api.test", holder(), answer);
    await expect(api.refresh()).rejects.toBeInstanceOf(kind);
    expect(api.refreshing).toBeNull();
  });

  it("without a refresh token answers false and sends nothing", async () => {
    const fetchFn = vi.fn<FetchFn>();
    expect(await new ApiClient("http://api.test", holder(null), fetchFn).refresh()).toBe(false);
    expect(fetchFn).not.toHaveBeenCalled();
  });

  it("logout sends the token without waiting and swallows failures", async () => {
    const fetchFn = vi.fn<FetchFn>(async () => {
      throw new TypeError("fetch failed");
    });
    const api = new ApiClient("http://api.test", holder(), fetchFn);
    api.setAccess("a1");
    expect(api.logout("r9")).toBeUndefined();
    await vi.waitFor(() => expect(fetchFn).toHaveBeenCalledOnce());
    const [url, init] = fetchFn.mock.calls[0]!;
    expect(url).toBe("http://api.test/auth/logout");
    expect(headersOf(init).authorization).toBeUndefined();
    expect(JSON.parse(String(init.body))).toEqual({ refresh: "r9" });
  });
});
