import type { Invoke } from "@data/adapter";
import { isSession } from "@data/session";
import type { SessionStorage } from "@data/start/startSequence";

/** The interface's side of the host's credential commands. */
export interface AccountStorage extends SessionStorage {
  getDeviceKey(): Promise<string | null>;
  setDeviceKey(value: string): Promise<void>;
  getSyncKey(googleSub: string): Promise<string | null>;
  setSyncKey(googleSub: string, key: string): Promise<void>;
  deleteSyncKey(googleSub: string): Promise<void>;
}

const textOrNull = (value: unknown): string | null => (typeof value === "string" ? value : null);

export function createAccountStorage(invoke: Invoke): AccountStorage {
  return {
    async getSession() {
      const stored = await invoke<unknown>("session_get");
      return isSession(stored)
        ? { ...stored, email: stored.email ?? null, name: stored.name ?? null }
        : null;
    },
    async setSession(session) {
      await invoke<null>("session_set", { session });
    },
    async clearSession() {
      await invoke<null>("session_clear");
    },
    async getDeviceKey() {
      return textOrNull(await invoke<unknown>("device_key_get"));
    },
    async setDeviceKey(value) {
      await invoke<null>("device_key_set", { value });
    },
    async getSyncKey(googleSub) {
      return textOrNull(await invoke<unknown>("sync_key_get", { googleSub }));
    },
    async setSyncKey(googleSub, key) {
      await invoke<null>("sync_key_set", { googleSub, key });
    },
    async deleteSyncKey(googleSub) {
      await invoke<null>("sync_key_delete", { googleSub });
    },
  };
}
