import { describe, expect, it, vi } from "vitest";
import { createStartStore } from "@data/start/startStore";
import { createStartOperations } from "@data/start/startSequence";
import { ApiClient, type FetchFn } from "./apiClient";
import type { Session } from "@data/session";
import { createSignInOperations, platformOf, sessionFromAnswer, signInErrorOf } from "./signIn";
import { HttpError, isOfflineFailure, OfflineError } from "./errors";

const consent = { age18: true, terms: true } as const;
const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status });
const start0 = Date.parse("2026-01-01T10:00:00Z");

const confirmed = (user: Record<string, unknown>, isNew = true) =>
  json(200, { access: "a1", refresh: "r1", device_id: "dev1", user, is_new: isNew });

type Route = (init: RequestInit) => Response | Promise<Response>;

/**
 * The sign-in operations over the real start sequence and ApiClient, with a fake server, a fake
 * host and a clock that moves only when the poll loop sleeps.
 */
function setup(routes: Record<string, Route>, initial: Session | null = null) {
  let clock = start0;
  const calls: string[] = [];
  const fetchFn: FetchFn = async (url, init) => {
    const key = `${init.method} ${url.replace("http://api.test", "")}`;
    calls.push(key);
    const route = routes[key];
    if (!route) throw new TypeError("fetch failed");
    return route(init);
  };
  const store = createStartStore();
  const host = {
    stored: initial,
    setSession: vi.fn(async (s: Session) => void (host.stored = s)),
    clearSession: vi.fn(async () => void (host.stored = null)),
    open: vi.fn(async (_sub: string) => ({ status: "ok", created: true }) as const),
    deleteLocal: vi.fn(async (_sub: string) => undefined),
    openUrl: vi.fn(async (_url: string) => undefined),
  };
  const api: ApiClient = new ApiClient(
    "http://api.test",
    {
      getRefresh: () => ops.currentSession()?.refresh_token ?? null,
      setRefresh: (t) => ops.rotateRefreshToken(t),
      onSignedOut: () => void ops.signOut(),
    },
    fetchFn,
  );
  const ops = createStartOperations({
    store,
    mode: async () => "browser",
    accounts: {
      getSession: async () => host.stored,
      setSession: host.setSession,
      clearSession: host.clearSession,
    },
    lifecycle: { open: host.open, startOver: host.open, close: vi.fn(), backup: vi.fn() },
    tokens: api,
    isOffline: isOfflineFailure,
  });
  const signIn = createSignInOperations({
    store,
    api,
    adoptSession: ops.adoptSession,
    forgetSession: ops.forgetSession,
    currentSession: ops.currentSession,
    device: async () => ({ platform: "linux", app_version: "1.0.0" }),
    openUrl: host.openUrl,
    googleIdToken: () => Promise.reject("google_unavailable"),
    deleteLocalAccount: host.deleteLocal,
    sleep: async (ms) => {
      clock += ms;
      await Promise.resolve();
    },
    now: () => clock,
  });
  return { store, ops, signIn, api, host, calls };
}

const telegramStart: Route = () =>
  json(200, {
    start_url: "http://api.test/tg/confirm/abc",
    confirm_code: "4821",
    poll_token: "p1",
    expires_at: new Date(start0 + 10_000).toISOString(),
  });

describe("Telegram sign-in", () => {
  it("waits with the code, then names the database by account_key and shows the bot welcome", async () => {
    let polls = 0;
    const t = setup({
      "POST /auth/telegram/start": telegramStart,
      "POST /auth/telegram/poll": () =>
        ++polls < 3
          ? json(200, { status: "pending" })
          : confirmed({ account_key: "acct-K", google_sub: "g-1", email: null, name: "Ann" }),
    });
    const seen: string[] = [];
    t.store.subscribe(() => seen.push(t.store.get().status));
    await t.signIn.signInTelegram(consent);
    expect(seen).toContain("tg_waiting");
    expect(t.host.openUrl).toHaveBeenCalledWith("http://api.test/tg/confirm/abc");
    expect(t.host.open).toHaveBeenCalledExactlyOnceWith("acct-K");
    expect(t.host.stored).toEqual({
      google_sub: "acct-K",
      email: null,
      name: "Ann",
      refresh_token: "r1",
      device_id: "dev1",
    });
    expect(t.store.get()).toMatchObject({
      status: "ready",
      tgLogin: null,
      botWelcome: true,
      offline: false,
    });
    expect(t.api.access).toBe("a1");
  });

  it("cancelled while a poll is in flight ends signed out and ignores the late answer", async () => {
    let answer: (r: Response) => void = () => undefined;
    const t = setup({
      "POST /auth/telegram/start": telegramStart,
      "POST /auth/telegram/poll": () => new Promise<Response>((resolve) => (answer = resolve)),
    });
    const running = t.signIn.signInTelegram(consent);
    await vi.waitFor(() => expect(t.calls).toContain("POST /auth/telegram/poll"));
    t.signIn.cancelTelegram();
    answer(confirmed({ google_sub: "g-1" }));
    await running;
    expect(t.store.get()).toMatchObject({ status: "signed_out", error: null, tgLogin: null });
    expect(t.host.open).not.toHaveBeenCalled();
    expect(t.host.stored).toBeNull();
  });

  it("keeps polling through offline answers until expiry, then reports the time-out", async () => {
    const t = setup({ "POST /auth/telegram/start": telegramStart });
    await t.signIn.signInTelegram(consent);
    expect(t.calls.filter((c) => c === "POST /auth/telegram/poll")).toHaveLength(5);
    expect(t.store.get()).toMatchObject({ status: "signed_out", error: "tg_expired" });
  });

  it.each<[string, Route, string]>([
    ["declined", () => json(403, { error: "rejected" }), "tg_rejected"],
    ["without consent", () => json(403, { error: "consent_required" }), "tg_consent_required"],
    ["expired on the server", () => json(410, { error: "expired" }), "tg_expired"],
    ["another code", () => json(500, { error: "boom", message: "broken" }), "broken"],
    ["a bad answer", () => json(200, { access: "a1" }), "failed"],
  ])("a poll %s ends the attempt with its error", async (_name, poll, error) => {
    const t = setup({
      "POST /auth/telegram/start": telegramStart,
      "POST /auth/telegram/poll": poll,
    });
    await t.signIn.signInTelegram(consent);
    expect(t.store.get()).toMatchObject({ status: "signed_out", tgLogin: null, error });
  });

  it("without the server at the start shows the connection message", async () => {
    const t = setup({});
    await t.signIn.signInTelegram(consent);
    expect(t.store.get()).toMatchObject({
      status: "signed_out",
      error: new OfflineError().message,
    });
  });
});

describe("session lifecycle", () => {
  const stored: Session = {
    google_sub: "acct-1",
    email: "a@example.org",
    name: null,
    refresh_token: "old",
    device_id: "d1",
  };

  it("a refresh answered 401 at start signs out and sends logout with the rejected token", async () => {
    const logout = vi.fn<Route>(() => json(200, {}));
    const t = setup(
      {
        "POST /auth/refresh": () => json(401, { error: "invalid_refresh" }),
        "POST /auth/logout": logout,
      },
      stored,
    );
    await t.ops.init();
    expect(t.store.get()).toMatchObject({ status: "signed_out", session: null });
    expect(t.host.clearSession).toHaveBeenCalled();
    await vi.waitFor(() => expect(logout).toHaveBeenCalledOnce());
    expect(JSON.parse(String(logout.mock.calls[0]![0].body))).toEqual({ refresh: "old" });
  });

  it("deleting the account offline changes nothing locally", async () => {
    const t = setup(
      { "POST /auth/refresh": () => json(200, { access: "a", refresh: "new" }) },
      stored,
    );
    await t.ops.init();
    await expect(t.signIn.deleteAccount()).rejects.toBeInstanceOf(OfflineError);
    expect(t.host.deleteLocal).not.toHaveBeenCalled();
    expect(t.store.get()).toMatchObject({ status: "ready" });
    expect(t.host.stored?.refresh_token).toBe("new");
  });

  it("deleting the account removes it on the server, then locally, and signs out", async () => {
    const t = setup(
      {
        "POST /auth/refresh": () => json(200, { access: "a", refresh: "new" }),
        "DELETE /me": () => new Response(null, { status: 204 }),
      },
      stored,
    );
    await t.ops.init();
    await t.signIn.deleteAccount();
    expect(t.host.deleteLocal).toHaveBeenCalledWith("acct-1");
    expect(t.store.get()).toMatchObject({ status: "signed_out", session: null });
    expect(t.api.hasAccess()).toBe(false);
  });

  it("Google sign-in without a configured client ends with its code", async () => {
    const t = setup({});
    await t.signIn.signIn(consent);
    expect(t.store.get()).toMatchObject({ status: "signed_out", error: "google_unavailable" });
  });
});

describe("helpers", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows"],
    ["Mozilla/5.0 (Macintosh; Intel MAC OS X 14_0)", "macos"],
    ["Mozilla/5.0 (X11; Linux x86_64)", "linux"],
  ])("platform of %s", (ua, platform) => expect(platformOf(ua)).toBe(platform));

  it("a session falls back to google_sub without an account_key", () => {
    expect(
      sessionFromAnswer({ refresh: "r", device_id: "d", user: { google_sub: "g", email: "e@x" } }),
    ).toMatchObject({ google_sub: "g", email: "e@x", name: null });
    expect(sessionFromAnswer({ refresh: "r", device_id: "d", user: {} })).toBeNull();
  });

  it.each<[unknown, string]>([
    [new HttpError(500, {}), "HTTP 500"],
    ["хост: ошибка", "хост: ошибка"],
    [42, "failed"],
  ])("error of %s", (failure, text) => expect(signInErrorOf(failure)).toBe(text));
});
