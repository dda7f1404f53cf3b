import { describe, expect, it, vi } from "vitest";
import type { DbLifecycle, OpenResult } from "../adapter";
import type { RuntimeMode } from "../bridge/invoke";
import type { Session } from "../session";
import { createStartOperations, type SessionStorage, type StartDeps } from "./startSequence";
import { createStartStore } from "./startStore";

/** Stands in for the API client's "no answer" failure. */
class NoAnswer extends Error {}

const session: Session = {
  google_sub: "acct-1",
  email: "a@example.org",
  name: null,
  refresh_token: "r1",
  device_id: "d1",
};

interface Setup {
  mode?: RuntimeMode;
  stored?: Session | null;
  refresh?: () => Promise<boolean>;
  open?: () => Promise<OpenResult>;
  startOver?: () => Promise<OpenResult>;
}

function setup(options: Setup = {}) {
  const store = createStartStore();
  const accounts: SessionStorage = {
    getSession: vi.fn(async () => (options.stored === undefined ? session : options.stored)),
    setSession: vi.fn(async () => undefined),
    clearSession: vi.fn(async () => undefined),
  };
  const lifecycle: DbLifecycle = {
    open: vi.fn(options.open ?? (async () => ({ status: "ok", created: false }) as const)),
    startOver: vi.fn(options.startOver ?? (async () => ({ status: "ok", created: true }) as const)),
    close: vi.fn(),
    backup: vi.fn(),
  };
  const tokens = {
    refresh: vi.fn(options.refresh ?? (async () => true)),
    logout: vi.fn(),
    setAccess: vi.fn(),
  };
  const deps: StartDeps = {
    store,
    mode: async () => options.mode ?? "window",
    accounts,
    lifecycle,
    tokens,
    isOffline: (failure) => failure instanceof NoAnswer,
  };
  const ops = createStartOperations(deps);
  return { store, ops, accounts, lifecycle, tokens };
}

describe("start sequence", () => {
  it.each<[string, Setup, { status: string; error: string | null; offline: boolean }]>([
    ["outside the host", { mode: "preview" }, { status: "preview", error: null, offline: false }],
    [
      "without a stored session",
      { stored: null },
      { status: "signed_out", error: null, offline: false },
    ],
    [
      "with a session lacking a refresh token",
      { stored: { ...session, refresh_token: "" } },
      { status: "signed_out", error: null, offline: false },
    ],
    ["when the database opens", {}, { status: "ready", error: null, offline: false }],
    [
      "when the database was just created",
      { open: async () => ({ status: "ok", created: true }) },
      { status: "ready", error: null, offline: false },
    ],
    [
      "with the server unreachable",
      { refresh: async () => Promise.reject(new NoAnswer()) },
      { status: "ready", error: null, offline: true },
    ],
    [
      "when the key is missing",
      { open: async () => ({ status: "key_missing" }) },
      { status: "db_key_missing", error: null, offline: false },
    ],
    [
      "when the key is wrong",
      { open: async () => ({ status: "wrong_key" }) },
      { status: "db_key_missing", error: null, offline: false },
    ],
    [
      "when a migration failed",
      { open: async () => ({ status: "migration_failed", message: "0007: ошибка" }) },
      { status: "db_error", error: "0007: ошибка", offline: false },
    ],
    [
      "when the server fails otherwise",
      { refresh: async () => Promise.reject(new Error("boom")) },
      { status: "db_error", error: "boom", offline: false },
    ],
    [
      "when the host rejects db_open",
      { open: async () => Promise.reject(new Error("системное хранилище недоступно: x")) },
      { status: "db_error", error: "системное хранилище недоступно: x", offline: false },
    ],
  ])("%s", async (_name, options, expected) => {
    const { store, ops } = setup(options);
    await ops.init();
    expect(store.get()).toMatchObject(expected);
  });

  it("opens the database with the session's account key and keeps the session", async () => {
    const { store, ops, lifecycle } = setup();
    await ops.init();
    expect(lifecycle.open).toHaveBeenCalledWith("acct-1");
    expect(store.get().session).toEqual(session);
  });

  it.each([
    ["before", true],
    ["after", false],
  ])(
    "stops signed out when the refresh is rejected %s the database opened",
    async (_when, openFirst) => {
      const t = setup();
      const order: string[] = [];
      t.lifecycle.open = vi.fn(async () => {
        if (!openFirst) await new Promise((resolve) => setTimeout(resolve, 5));
        order.push("open");
        return { status: "ok", created: false } as const;
      });
      t.tokens.refresh.mockImplementation(async () => {
        if (openFirst) await new Promise((resolve) => setTimeout(resolve, 5));
        order.push("refresh");
        await t.ops.signOut();
        return false;
      });
      await t.ops.init();
      expect(order).toEqual(openFirst ? ["open", "refresh"] : ["refresh", "open"]);
      expect(t.store.get()).toMatchObject({ status: "signed_out", session: null });
      expect(t.accounts.clearSession).toHaveBeenCalled();
    },
  );

  it("shows the app once the database is open, before the refresh answers", async () => {
    let answer: (refreshed: boolean) => void = () => undefined;
    let fail: (failure: unknown) => void = () => undefined;
    for (const [outcome, expected] of [
      ["ok", { status: "ready", offline: false }],
      ["offline", { status: "ready", offline: true }],
      ["failed", { status: "db_error", error: "boom" }],
    ] as const) {
      const t = setup();
      t.tokens.refresh.mockImplementation(
        () =>
          new Promise<boolean>((resolve, reject) => {
            answer = resolve;
            fail = reject;
          }),
      );
      const running = t.ops.init();
      await vi.waitFor(() => expect(t.store.get().status).toBe("ready"));
      expect(t.lifecycle.open).toHaveBeenCalledWith("acct-1");
      if (outcome === "ok") answer(true);
      else fail(outcome === "offline" ? new NoAnswer() : new Error("boom"));
      await running;
      expect(t.store.get()).toMatchObject(expected);
    }
  });

  it("holds another open result until the refresh answers", async () => {
    const t = setup({ open: async () => ({ status: "key_missing" }) });
    let answer: (refreshed: boolean) => void = () => undefined;
    t.tokens.refresh.mockImplementation(() => new Promise<boolean>((r) => (answer = r)));
    const running = t.ops.init();
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(t.store.get().status).toBe("loading");
    answer(true);
    await running;
    expect(t.store.get().status).toBe("db_key_missing");
  });

  it("Retry runs the whole sequence again, token refresh included", async () => {
    let attempts = 0;
    const t = setup({
      open: async () =>
        ++attempts === 1
          ? { status: "migration_failed", message: "x" }
          : { status: "ok", created: false },
    });
    await t.ops.init();
    expect(t.store.get().status).toBe("db_error");
    await t.ops.init();
    expect(t.store.get()).toMatchObject({ status: "ready", error: null });
    expect(t.tokens.refresh).toHaveBeenCalledTimes(2);
  });

  it("runs once however often the gate asks", async () => {
    const t = setup();
    await Promise.all([t.ops.initOnce(), t.ops.initOnce()]);
    expect(t.accounts.getSession).toHaveBeenCalledTimes(1);
  });

  it("ignores a late answer of a run superseded by sign-out", async () => {
    let release: (r: OpenResult) => void = () => undefined;
    const t = setup({ open: () => new Promise((resolve) => (release = resolve)) });
    const running = t.ops.init();
    await vi.waitFor(() => expect(t.lifecycle.open).toHaveBeenCalled());
    await t.ops.signOut();
    release({ status: "ok", created: false });
    await running;
    expect(t.store.get().status).toBe("signed_out");
  });
});

describe("recovery operations", () => {
  async function keyMissing() {
    const t = setup({ open: async () => ({ status: "key_missing" }) });
    await t.ops.init();
    return t;
  }

  it("start over calls the host with the account key and opens the new database", async () => {
    const t = await keyMissing();
    await t.ops.startOver();
    expect(t.lifecycle.startOver).toHaveBeenCalledWith("acct-1");
    expect(t.store.get().status).toBe("ready");
  });

  it("a failing start over ends on the error screen with the host's text", async () => {
    const t = await keyMissing();
    vi.mocked(t.lifecycle.startOver).mockRejectedValue(new Error("не удалось переименовать файл"));
    await t.ops.startOver();
    expect(t.store.get()).toMatchObject({
      status: "db_error",
      error: "не удалось переименовать файл",
    });
  });

  it("after an import the app is ready", async () => {
    const t = await keyMissing();
    t.ops.afterImport();
    expect(t.store.get()).toMatchObject({ status: "ready", error: null });
  });

  it("sign-out clears the session, tells the server and resets the state", async () => {
    const t = await keyMissing();
    await t.ops.signOut();
    expect(t.tokens.logout).toHaveBeenCalledWith("r1");
    expect(t.accounts.clearSession).toHaveBeenCalled();
    expect(t.store.get()).toMatchObject({
      status: "signed_out",
      session: null,
      offline: false,
      error: null,
    });
  });

  it("a rotated refresh token is kept in memory and persisted", async () => {
    const t = setup();
    await t.ops.init();
    await t.ops.rotateRefreshToken("r2");
    expect(t.accounts.setSession).toHaveBeenCalledWith({ ...session, refresh_token: "r2" });
    expect(t.ops.currentSession()?.refresh_token).toBe("r2");
  });
});
