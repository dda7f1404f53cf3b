import type { Invoke } from "@data/adapter";
import { isSession, type Session } from "./session";

/** The interface's side of the host's credential commands for the session record. */
export interface AccountStorage {
  getSession(): Promise<Session | null>;
  setSession(session: Session): Promise<void>;
  clearSession(): Promise<void>;
}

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
  };
}
