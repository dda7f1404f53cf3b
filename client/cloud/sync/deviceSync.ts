import type { DbAdapter } from "@data/adapter";
import type { MutationStream } from "@data/mutationStream";
import { t } from "@shell/i18n/translate";
import { HttpError } from "../errors";
import { ChangeCapture, type SyncCounts } from "./changeCapture";
import {
  createSyncCipher,
  MIN_SYNC_PASSWORD,
  newSyncKey,
  parseStoredKey,
  storedKeyText,
  unwrapSyncKey,
  wrapSyncKey,
  type SyncKey,
  type WrappedKey,
} from "./syncCrypto";
import {
  createSyncTransport,
  deleteServerSync,
  fetchServerKey,
  putServerKey,
  type SyncApi,
} from "./syncServer";

/**
 * Device sync as the rest of the interface sees it: the observable status, the single-flight
 * sync run, the card's operations and the background loop.
 *
 * Invariants:
 * - At most one run exists; every caller during it receives that run.
 * - A "replace" join wipes nothing before the password has opened the key.
 * - Enabling or joining always takes a new sync identity and restarts the cursor at 0.
 */

export type SyncState = "unknown" | "off" | "on" | "mismatch";
export type JoinMode = "replace" | "merge";

export interface SyncStatus {
  status: SyncState;
  busy: boolean;
  lastSync: string | null;
  lastStats: SyncCounts | null;
  pending: number;
  error: string | null;
}

export interface SyncStatusStore {
  get(): SyncStatus;
  set(patch: Partial<SyncStatus>): void;
  subscribe(listener: () => void): () => void;
}

export function createSyncStatusStore(): SyncStatusStore {
  let current: SyncStatus = {
    status: "unknown",
    busy: false,
    lastSync: null,
    lastStats: null,
    pending: 0,
    error: null,
  };
  const listeners = new Set<() => void>();
  return {
    get: () => current,
    set(patch) {
      current = { ...current, ...patch };
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The host's copy of the key, per account (the credential store). */
export interface SyncKeyStorage {
  getSyncKey(googleSub: string): Promise<string | null>;
  setSyncKey(googleSub: string, key: string): Promise<void>;
  deleteSyncKey(googleSub: string): Promise<void>;
}

export interface DeviceSyncDeps {
  db: DbAdapter;
  api: SyncApi;
  keys: SyncKeyStorage;
  /** The signed-in account's key, or null without a session. */
  account(): string | null;
  /** Marks every cached query stale so screens reload. */
  markEverythingStale(): Promise<void> | void;
  now?: () => Date;
  newUuid?: () => string;
  /** PBKDF2 iterations for new wraps; only tests lower it. */
  iterations?: number;
}

/** Where the loop gets its clock, its focus events and the stream of changes. */
export interface LoopEnvironment {
  setInterval(work: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
  setTimeout(work: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  onFocus(listener: () => void): () => void;
  mutations: MutationStream;
}

export const SYNC_INTERVAL_MS = 60_000;
export const SYNC_AFTER_CHANGE_MS = 3_000;

export interface DeviceSync {
  readonly status: SyncStatusStore;
  syncNow(): Promise<SyncCounts | null>;
  enable(password: string): Promise<void>;
  join(password: string, mode: JoinMode): Promise<void>;
  changePassword(password: string): Promise<void>;
  disconnect(): Promise<void>;
  startOver(): Promise<void>;
  /**
   * After a data import, only when this device has a key: records every row for sending and
   * starts a run without waiting for it (the caller reloads the interface next).
   */
  reseedAfterImport(): Promise<void>;
  hasUserData(): Promise<boolean>;
  serverKey(): Promise<WrappedKey | null>;
  /** Starts the loop once per process; answers the function that stops it. */
  startLoop(environment: LoopEnvironment): () => void;
}

/** The card's checks before enable and change of password; null when the entries are fine. */
export function passwordProblem(password: string, repeat: string): string | null {
  if (password.length < MIN_SYNC_PASSWORD) return t("devsync.tooShort", { n: MIN_SYNC_PASSWORD });
  if (password !== repeat) return t("devsync.mismatch");
  return null;
}

export function createDeviceSync(deps: DeviceSyncDeps): DeviceSync {
  const status = createSyncStatusStore();
  const now = deps.now ?? (() => new Date());
  const newUuid = deps.newUuid ?? (() => globalThis.crypto.randomUUID());
  const plain = new ChangeCapture(deps.db, "");
  let running: Promise<SyncCounts | null> | null = null;
  let loopStarted = false;

  function account(): string {
    const sub = deps.account();
    if (!sub) throw new Error(t("common.noSession"));
    return sub;
  }

  async function localKey(sub: string): Promise<SyncKey | null> {
    return parseStoredKey(await deps.keys.getSyncKey(sub));
  }

  async function freshIdentity(): Promise<void> {
    await plain.setState("device_id", newUuid());
    await plain.setState("last_seq", "0");
  }

  async function run(): Promise<SyncCounts | null> {
    const key = await localKey(account());
    if (!key) {
      status.set({ status: "off" });
      return null;
    }
    status.set({ busy: true });
    try {
      let deviceId = await plain.state("device_id");
      if (!deviceId) {
        deviceId = newUuid();
        await plain.setState("device_id", deviceId);
      }
      const capture = new ChangeCapture(deps.db, deviceId);
      const counts = await capture.sync(
        await createSyncCipher(key.key),
        createSyncTransport(deps.api, deviceId, key.keyId),
      );
      status.set({ status: "on", lastSync: now().toISOString(), lastStats: counts, error: null });
      if (counts.applied > 0) await deps.markEverythingStale();
      return counts;
    } catch (failure) {
      const message = failure instanceof Error ? failure.message : String(failure);
      if (failure instanceof HttpError && failure.status === 409) {
        status.set({ status: "mismatch", error: message });
      } else if (failure instanceof HttpError && failure.status === 404) {
        status.set({ status: "off", error: null });
      } else {
        status.set({ error: message });
      }
      throw failure;
    } finally {
      const pending = await plain.pending().catch(() => status.get().pending);
      status.set({ busy: false, pending });
    }
  }

  function syncNow(): Promise<SyncCounts | null> {
    running ??= run().finally(() => {
      running = null;
    });
    return running;
  }

  const syncOn = () => {
    if (status.get().status === "on") syncNow().catch(() => undefined);
  };

  return {
    status,
    syncNow,

    async enable(password) {
      const sub = account();
      if (password.length < MIN_SYNC_PASSWORD) {
        throw new Error(t("devsync.tooShort", { n: MIN_SYNC_PASSWORD }));
      }
      const key = newSyncKey();
      await putServerKey(
        deps.api,
        await wrapSyncKey(key, password, { iterations: deps.iterations }),
      );
      await deps.keys.setSyncKey(sub, storedKeyText(key));
      await freshIdentity();
      await plain.ensureTriggers();
      await plain.markAllDirty();
      status.set({ status: "on", error: null });
      await syncNow();
    },

    async join(password, mode) {
      const sub = account();
      const wrapped = await fetchServerKey(deps.api);
      if (!wrapped) throw new Error(t("devsync.notOnServer"));
      const key = await unwrapSyncKey(wrapped, password);
      await plain.ensureTriggers();
      if (mode === "replace") await plain.wipeLocal();
      else await plain.markAllDirty();
      await freshIdentity();
      await deps.keys.setSyncKey(sub, storedKeyText({ key, keyId: wrapped.key_id }));
      status.set({ status: "on", error: null });
      await syncNow();
    },

    async changePassword(password) {
      const key = await localKey(account());
      if (!key) throw new Error(t("devsync.notOnDevice"));
      if (password.length < MIN_SYNC_PASSWORD) {
        throw new Error(t("devsync.tooShort", { n: MIN_SYNC_PASSWORD }));
      }
      await putServerKey(
        deps.api,
        await wrapSyncKey(key, password, { iterations: deps.iterations }),
        true,
      );
    },

    async disconnect() {
      await deps.keys.deleteSyncKey(account());
      status.set({ status: "off", lastStats: null, error: null });
    },

    async startOver() {
      account();
      await deleteServerSync(deps.api);
      await deps.keys.deleteSyncKey(account());
      status.set({ status: "off", lastStats: null, error: null });
    },

    async reseedAfterImport() {
      if (!(await localKey(account()))) return;
      await plain.ensureTriggers();
      await freshIdentity();
      await plain.markAllDirty();
      syncNow().catch(() => undefined);
    },

    hasUserData: () => plain.hasUserData(),
    serverKey: () => fetchServerKey(deps.api),

    startLoop(environment) {
      if (loopStarted) return () => undefined;
      loopStarted = true;
      let debounce: unknown = null;
      const start = async () => {
        try {
          const key = await localKey(account());
          if (!key) {
            status.set({ status: "off" });
            return;
          }
          await plain.ensureTriggers();
        } catch {
          status.set({ status: "off" });
          return;
        }
        status.set({ status: "on" });
        // A failed first run keeps its own status (offline stays "on", 409 is "mismatch").
        await syncNow().catch(() => undefined);
      };
      void start();
      const interval = environment.setInterval(syncOn, SYNC_INTERVAL_MS);
      const stopFocus = environment.onFocus(syncOn);
      const stopChanges = environment.mutations.subscribe(() => {
        if (status.get().status !== "on") return;
        if (debounce !== null) environment.clearTimeout(debounce);
        debounce = environment.setTimeout(() => {
          debounce = null;
          syncOn();
        }, SYNC_AFTER_CHANGE_MS);
      });
      return () => {
        environment.clearInterval(interval);
        if (debounce !== null) environment.clearTimeout(debounce);
        stopFocus();
        stopChanges();
        loopStarted = false;
      };
    },
  };
}
