import type { DbLifecycle, OpenResult } from "../adapter";
import type { RuntimeMode } from "../bridge/invoke";
import { errorText } from "../bridge/errorText";
import type { Session } from "../session";
import type { StartState, StartStore } from "./startStore";

/** The part of the credential store that the start sequence needs: the session record. */
export interface SessionStorage {
  getSession(): Promise<Session | null>;
  setSession(session: Session): Promise<void>;
  clearSession(): Promise<void>;
}

/** How an open result becomes the start state. */
export function stateAfterOpen(result: OpenResult): Pick<StartState, "status" | "error"> {
  switch (result.status) {
    case "ok":
      return { status: "ready", error: null };
    case "key_missing":
    case "wrong_key":
      return { status: "db_key_missing", error: null };
    case "migration_failed":
      return { status: "db_error", error: result.message };
    default:
      // An answer this interface does not know is a failure to show, not a reason to hang.
      return { status: "db_error", error: JSON.stringify(result) };
  }
}

/** What sign-out and a deleted account leave behind: nothing of the old session. */
const signedOutState: Partial<StartState> = {
  status: "signed_out",
  session: null,
  offline: false,
  error: null,
  tgLogin: null,
};

export interface StartDeps {
  store: StartStore;
  mode: () => Promise<RuntimeMode>;
  accounts: SessionStorage;
  lifecycle: DbLifecycle;
  tokens: {
    refresh(): Promise<boolean>;
    logout(refreshToken: string): void;
    setAccess(token: string | null): void;
  };
  /** True for the API client's "no answer" failure: the start goes on offline. */
  isOffline(failure: unknown): boolean;
}

export interface StartOperations {
  /** The start sequence; runs again from the top on Retry. */
  init(): Promise<void>;
  /** Runs `init` only the first time the gate is shown. */
  initOnce(): Promise<void>;
  startOver(): Promise<void>;
  afterImport(): void;
  signOut(): Promise<void>;
  /** The session in memory, read by the token holder. */
  currentSession(): Session | null;
  /** Replaces the refresh token of the session in memory and persists the record. */
  rotateRefreshToken(token: string): Promise<void>;
  /**
   * After a successful sign-in: keeps and persists the session, opens its database and shows
   * the mapped state. The caller has handed the access token to the API client already.
   */
  adoptSession(next: Session): Promise<void>;
  /** After the account was deleted: the host has removed the stored session itself. */
  forgetSession(): void;
}

export function createStartOperations(deps: StartDeps): StartOperations {
  const { store } = deps;
  let session: Session | null = null;
  let firstRun: Promise<void> | null = null;
  // A newer run (Retry, sign-out) makes the answers of an older one irrelevant.
  let generation = 0;

  type RefreshOutcome =
    { kind: "ok" | "rejected" | "offline" } | { kind: "failed"; failure: unknown };

  function refreshOutcome(): Promise<RefreshOutcome> {
    return deps.tokens.refresh().then(
      (refreshed): RefreshOutcome => ({ kind: refreshed ? "ok" : "rejected" }),
      (failure: unknown): RefreshOutcome =>
        deps.isOffline(failure) ? { kind: "offline" } : { kind: "failed", failure },
    );
  }

  /**
   * Applies the refresh's answer to the start state; false when the sequence ends with it.
   * A rejected refresh token has signed the user out already (or finds nothing to sign out).
   */
  function settleRefresh(outcome: RefreshOutcome): boolean {
    switch (outcome.kind) {
      case "ok":
        return true;
      case "offline":
        if (store.get().status === "ready") store.update({ offline: true });
        return true;
      case "rejected":
        if (store.get().status !== "signed_out") {
          session = null;
          store.update({ status: "signed_out", session: null });
        }
        return false;
      case "failed":
        store.update({ status: "db_error", error: errorText(outcome.failure) });
        return false;
    }
  }

  async function init(): Promise<void> {
    const run = ++generation;
    const current = () => run === generation;
    store.update({ status: "loading", error: null });
    try {
      const mode = await deps.mode();
      if (!current()) return;
      if (mode === "preview") {
        store.update({ status: "preview" });
        return;
      }
      const stored = await deps.accounts.getSession();
      if (!current()) return;
      if (!stored || stored.refresh_token === "") {
        session = null;
        store.update({ status: "signed_out", session: null });
        return;
      }
      session = stored;
      // The database opens (and a ready app reads its first screen) while the server answers
      // the refresh: a network round trip no longer sits in front of the first screen.
      const refreshing = refreshOutcome();
      const opening = deps.lifecycle.open(stored.google_sub).then(
        (result) => ({ result }),
        (failure: unknown) => ({ failure }),
      );
      const opened = await opening;
      if (!current()) return;
      if ("result" in opened && opened.result.status === "ok") {
        store.update({ session: stored, offline: false, ...stateAfterOpen(opened.result) });
        const refreshed = await refreshing;
        if (!current()) return;
        settleRefresh(refreshed);
        return;
      }
      // Any other screen waits for the refresh: a rejected token shows sign-in instead.
      const refreshed = await refreshing;
      if (!current()) return;
      if (!settleRefresh(refreshed)) return;
      if ("failure" in opened) throw opened.failure;
      store.update({
        session: stored,
        offline: refreshed.kind === "offline",
        ...stateAfterOpen(opened.result),
      });
    } catch (failure) {
      if (current()) store.update({ status: "db_error", error: errorText(failure) });
    }
  }

  async function signOut(): Promise<void> {
    generation += 1;
    const leaving = session;
    session = null;
    if (leaving?.refresh_token) deps.tokens.logout(leaving.refresh_token);
    deps.tokens.setAccess(null);
    try {
      await deps.accounts.clearSession();
    } catch (failure) {
      // Staying signed in because the store refused would trap the user on this screen.
      console.error("session_clear failed", failure);
    }
    store.update(signedOutState);
  }

  return {
    init,
    initOnce() {
      firstRun ??= init();
      return firstRun;
    },
    async startOver() {
      if (!session) return;
      const run = ++generation;
      try {
        const result = await deps.lifecycle.startOver(session.google_sub);
        if (run === generation) store.update(stateAfterOpen(result));
      } catch (failure) {
        if (run === generation) store.update({ status: "db_error", error: errorText(failure) });
      }
    },
    afterImport() {
      store.update({ status: "ready", error: null });
    },
    signOut,
    currentSession: () => session,
    async adoptSession(next) {
      const run = ++generation;
      session = next;
      try {
        await deps.accounts.setSession(next);
        const opened = await deps.lifecycle.open(next.google_sub);
        if (run === generation)
          store.update({ session: next, offline: false, ...stateAfterOpen(opened) });
      } catch (failure) {
        if (run === generation) {
          store.update({
            session: next,
            offline: false,
            status: "db_error",
            error: errorText(failure),
          });
        }
      }
    },
    forgetSession() {
      generation += 1;
      session = null;
      deps.tokens.setAccess(null);
      store.update(signedOutState);
    },
    async rotateRefreshToken(token) {
      if (!session) return;
      session = { ...session, refresh_token: token };
      store.update({ session });
      await deps.accounts.setSession(session);
    },
  };
}
