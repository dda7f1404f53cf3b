import { afterEach, describe, expect, it, vi } from "vitest";
import { createMutationStream } from "@data/mutationStream";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { t } from "@shell/i18n/translate";
import { OfflineError } from "../errors";
import {
  createDeviceSync,
  passwordProblem,
  type DeviceSync,
  type LoopEnvironment,
} from "./deviceSync";
import { WrongSyncPasswordError } from "./syncCrypto";
import { MemorySyncServer } from "./testing/memorySyncServer";

// The device-sync operations of two devices of one account, on real databases and an in-memory
// server.

const T = "2026-01-31T09:05:00.123Z";
const PASSWORD = "correct horse";

interface Device {
  db: TestDatabase;
  sync: DeviceSync;
  keys: Map<string, string>;
  stale: number;
}

const open: TestDatabase[] = [];
afterEach(() => {
  for (const db of open.splice(0)) db.close();
});

async function device(server: MemorySyncServer, account: string | null = "sub-1"): Promise<Device> {
  const db = await openMigratedDatabase();
  open.push(db);
  const keys = new Map<string, string>();
  const d: Device = { db, keys, stale: 0, sync: undefined as unknown as DeviceSync };
  d.sync = createDeviceSync({
    db: db.adapter,
    api: server,
    keys: {
      getSyncKey: async (sub) => keys.get(sub) ?? null,
      setSyncKey: async (sub, key) => void keys.set(sub, key),
      deleteSyncKey: async (sub) => void keys.delete(sub),
    },
    account: () => account,
    markEverythingStale: () => void (d.stale += 1),
    iterations: 1000,
  });
  return d;
}

const addGoal = (d: Device, id: string) =>
  d.db.adapter.execute(
    "INSERT INTO goals (id, level, title, area, created_at, updated_at) VALUES (?, 'year', ?, 'health', ?, ?)",
    [id, id, T, T],
  );
const goals = (d: Device) =>
  d.db.rows<{ id: string }>("SELECT id FROM goals ORDER BY id").map((r) => r.id);

describe("enable and join", () => {
  it.each([
    ["replace", ["a1"], ["a1"]],
    ["merge", ["a1", "b1"], ["a1", "b1"]],
  ] as const)("join with %s", async (mode, onB, onA) => {
    const server = new MemorySyncServer();
    const a = await device(server);
    const b = await device(server);
    await addGoal(a, "a1");
    await addGoal(b, "b1");
    await a.sync.enable(PASSWORD);
    expect(a.sync.status.get()).toMatchObject({
      status: "on",
      busy: false,
      pending: 0,
      error: null,
    });
    expect(server.key?.iterations).toBe(1000);
    expect(JSON.parse(a.keys.get("sub-1") ?? "")).toMatchObject({ keyId: server.key?.key_id });

    expect(await b.sync.hasUserData()).toBe(true);
    await b.sync.join(PASSWORD, mode);
    expect(goals(b)).toEqual(onB);
    expect(b.stale).toBe(1);
    await a.sync.syncNow();
    expect(goals(a)).toEqual(onA);
  });

  it("a wrong password wipes nothing; an account without sync is refused", async () => {
    const server = new MemorySyncServer();
    const b = await device(server);
    await addGoal(b, "b1");
    await expect(b.sync.join(PASSWORD, "replace")).rejects.toThrow(t("devsync.notOnServer"));
    const a = await device(server);
    await a.sync.enable(PASSWORD);
    await expect(b.sync.join("wrong password", "replace")).rejects.toBeInstanceOf(
      WrongSyncPasswordError,
    );
    expect(goals(b)).toEqual(["b1"]);
    expect(b.keys.size).toBe(0);
  });

  it("a changed password opens the same key; the old one no longer does", async () => {
    const server = new MemorySyncServer();
    const a = await device(server);
    await a.sync.enable(PASSWORD);
    const keyId = server.key?.key_id;
    await a.sync.changePassword("another password");
    expect(server.key?.key_id).toBe(keyId);
    const b = await device(server);
    await expect(b.sync.join(PASSWORD, "merge")).rejects.toBeInstanceOf(WrongSyncPasswordError);
    await b.sync.join("another password", "merge");
    expect(b.keys.get("sub-1")).toBe(a.keys.get("sub-1"));
  });

  it("every operation needs a session; short passwords are refused before anything is sent", async () => {
    const server = new MemorySyncServer();
    const d = await device(server, null);
    await expect(d.sync.syncNow()).rejects.toThrow(t("common.noSession"));
    await expect(d.sync.enable(PASSWORD)).rejects.toThrow(t("common.noSession"));
    const e = await device(server);
    await expect(e.sync.enable("1234567")).rejects.toThrow(t("devsync.tooShort", { n: 8 }));
    expect(server.requests).toEqual([]);
    expect(passwordProblem("1234567", "1234567")).toBe(t("devsync.tooShort", { n: 8 }));
    expect(passwordProblem("12345678", "12345679")).toBe(t("devsync.mismatch"));
    expect(passwordProblem("12345678", "12345678")).toBeNull();
  });
});

describe("runs", () => {
  it("are single-flight", async () => {
    const server = new MemorySyncServer();
    const a = await device(server);
    await a.sync.enable(PASSWORD);
    server.requests = [];
    const first = a.sync.syncNow();
    expect(a.sync.syncNow()).toBe(first);
    await first;
    expect(server.requests.filter((r) => r.startsWith("GET /sync/pull"))).toHaveLength(1);
  });

  it("start over elsewhere: 404 turns sync off, a new key elsewhere is a mismatch until the device joins again", async () => {
    const server = new MemorySyncServer();
    const a = await device(server);
    const b = await device(server);
    await a.sync.enable(PASSWORD);
    await b.sync.join(PASSWORD, "replace");
    await a.sync.startOver();
    expect(a.sync.status.get()).toMatchObject({ status: "off", lastStats: null });
    expect(a.keys.size).toBe(0);
    await expect(b.sync.syncNow()).rejects.toMatchObject({ status: 404 });
    expect(b.sync.status.get()).toMatchObject({ status: "off", error: null });

    await a.sync.enable("new password");
    await expect(b.sync.syncNow()).rejects.toMatchObject({ status: 409 });
    expect(b.sync.status.get().status).toBe("mismatch");
    await b.sync.join("new password", "merge");
    expect(b.sync.status.get().status).toBe("on");
  });

  it("a failure keeps the status, shows its message and leaves nothing busy", async () => {
    const server = new MemorySyncServer();
    const a = await device(server);
    await a.sync.enable(PASSWORD);
    await addGoal(a, "a1");
    server.failNext = { prefix: "GET /sync/pull", failure: new OfflineError() };
    await expect(a.sync.syncNow()).rejects.toBeInstanceOf(OfflineError);
    expect(a.sync.status.get()).toMatchObject({
      status: "on",
      busy: false,
      pending: 1,
      error: new OfflineError().message,
    });
  });

  it("disconnect keeps the data; re-seed after import acts only with a key", async () => {
    const server = new MemorySyncServer();
    const a = await device(server);
    await a.sync.reseedAfterImport();
    expect(server.requests).toEqual([]);
    await a.sync.enable(PASSWORD);
    await addGoal(a, "a1");
    await a.sync.reseedAfterImport();
    await a.sync.syncNow();
    const pushedItems = server.items.length;
    expect(pushedItems).toBeGreaterThan(0);
    await a.sync.disconnect();
    expect(a.sync.status.get().status).toBe("off");
    expect(goals(a)).toEqual(["a1"]);
    expect(await a.sync.syncNow()).toBeNull();
    expect(server.items.length).toBe(pushedItems);
  });
});

describe("the loop", () => {
  function environment() {
    const focus = new Set<() => void>();
    const env: LoopEnvironment = {
      setInterval: (work, ms) => setInterval(work, ms),
      clearInterval: (h) => clearInterval(h as ReturnType<typeof setInterval>),
      setTimeout: (work, ms) => setTimeout(work, ms),
      clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
      onFocus: (listener) => {
        focus.add(listener);
        return () => focus.delete(listener);
      },
      mutations: createMutationStream(),
    };
    return { env, focus: () => focus.forEach((l) => l()) };
  }

  it("syncs at start, every minute, on focus and 3 s after the last change", async () => {
    const server = new MemorySyncServer();
    const a = await device(server);
    await a.sync.enable(PASSWORD);
    const later = await device(server);
    const { env, focus } = environment();
    const pulls = () => server.requests.filter((r) => r.startsWith("GET /sync/pull")).length;
    let seen = pulls();
    vi.useFakeTimers({
      toFake: ["setTimeout", "setInterval", "clearTimeout", "clearInterval", "Date"],
    });
    try {
      // `later` has no key: the loop turns it off and never runs.
      const stopOff = later.sync.startLoop(env);
      await vi.waitFor(() => expect(later.sync.status.get().status).toBe("off"));
      stopOff();

      const stop = a.sync.startLoop(env);
      expect(a.sync.startLoop(env)).not.toBe(stop);
      await vi.waitFor(() => expect(pulls()).toBe(seen + 1));
      seen = pulls();
      await vi.advanceTimersByTimeAsync(60_000);
      await vi.waitFor(() => expect(pulls()).toBe(seen + 1));
      seen = pulls();
      focus();
      await vi.waitFor(() => expect(pulls()).toBe(seen + 1));
      seen = pulls();
      env.mutations.publish({ domain: "goals", at: 0 });
      await vi.advanceTimersByTimeAsync(2_000);
      env.mutations.publish({ domain: "goals", at: 0 });
      await vi.advanceTimersByTimeAsync(2_999);
      expect(pulls()).toBe(seen);
      await vi.advanceTimersByTimeAsync(1);
      await vi.waitFor(() => expect(pulls()).toBe(seen + 1));
      stop();
    } finally {
      vi.useRealTimers();
    }
  });
});
