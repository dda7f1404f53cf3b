import type { Session } from "../session";

export type StartStatus =
  | "loading"
  | "preview"
  | "signed_out"
  | "signing_in"
  | "tg_waiting"
  | "db_key_missing"
  | "db_error"
  | "ready";

export interface TelegramLogin {
  startUrl: string;
  confirmCode: string;
}

export interface StartState {
  status: StartStatus;
  session: Session | null;
  /** The server could not be reached at start; the app works on the local database. */
  offline: boolean;
  error: string | null;
  tgLogin: TelegramLogin | null;
  botWelcome: boolean;
}

export const initialStartState: StartState = {
  status: "loading",
  session: null,
  offline: false,
  error: null,
  tgLogin: null,
  botWelcome: false,
};

export interface StartStore {
  get(): StartState;
  update(patch: Partial<StartState>): void;
  subscribe(listener: () => void): () => void;
}

/** An observable holder for the start state; React reads it with useSyncExternalStore. */
export function createStartStore(initial: StartState = initialStartState): StartStore {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    update(patch) {
      state = { ...state, ...patch };
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
