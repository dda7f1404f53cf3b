import { useSyncExternalStore } from "react";
import { createAccountStorage } from "@cloud/accountStorage";
import { createSessionTokens } from "@cloud/sessionTokens";
import { bridge, invoke } from "../bridge/invoke";
import { buildConfig } from "../buildConfig";
import { dbLifecycle } from "../repositories";
import { createStartOperations, type StartOperations } from "./startSequence";
import { createStartStore, type StartState } from "./startStore";

/** The start state of this interface load and the operations that move it. */
export const startStore = createStartStore();

export const accountStorage = createAccountStorage(invoke);

export const sessionTokens = createSessionTokens(
  buildConfig.apiBaseUrl,
  (url, init) => fetch(url, init),
  {
    getRefresh: () => operations.currentSession()?.refresh_token ?? null,
    setRefresh: (token) => operations.rotateRefreshToken(token),
    onSignedOut: () => void operations.signOut(),
  },
);

// The token holder's callbacks run only after start-up, when `operations` exists.
const operations: StartOperations = createStartOperations({
  store: startStore,
  mode: () => bridge.mode(),
  accounts: accountStorage,
  lifecycle: dbLifecycle,
  tokens: sessionTokens,
});

export const startOperations = operations;

// Start-up milestones for the benchmarks and the window's self-test.
let markedStatus = startStore.get().status;
startStore.subscribe(() => {
  const { status } = startStore.get();
  if (status !== markedStatus && typeof performance.mark === "function") {
    performance.mark(`dovrik:start:${status}`);
  }
  markedStatus = status;
});

export function useStartState(): StartState {
  return useSyncExternalStore(startStore.subscribe, startStore.get);
}
