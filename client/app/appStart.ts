import { createAccountStorage } from "@cloud/accountStorage";
import { harnessApiBase } from "@cloud/apiBase";
import { ApiClient } from "@cloud/apiClient";
import { isOfflineFailure } from "@cloud/errors";
import {
  createSignInOperations,
  platformOf,
  googleUnavailableCode,
  previewAppVersion,
  type SignInOperations,
} from "@cloud/signIn";
import { bridge, invoke } from "@data/bridge/invoke";
import { buildConfig } from "@data/buildConfig";
import { createStartOperations, type StartOperations } from "@data/start/startSequence";
import { createStartStore } from "@data/start/startStore";
import { dbLifecycle } from "./repositories";

/**
 * The wiring of the start gate: the start state and its operations, the API client and the
 * sign-in, built once per interface load on the host bridge.
 */
export const startStore = createStartStore();

export const accountStorage = createAccountStorage(invoke);

/** The one client of the product's API server. */
export const apiClient = new ApiClient(buildConfig.apiBaseUrl, {
  getRefresh: () => operations.currentSession()?.refresh_token ?? null,
  setRefresh: (token) => operations.rotateRefreshToken(token),
  onSignedOut: () => void operations.signOut(),
});

async function runtimeMode() {
  const mode = await bridge.mode();
  if (mode === "browser" && typeof location !== "undefined") {
    const harness = harnessApiBase(
      location.search,
      typeof sessionStorage === "undefined" ? undefined : sessionStorage,
    );
    if (harness) apiClient.baseUrl = harness;
  }
  return mode;
}

// The token holder's callbacks run only after start-up, when `operations` exists.
const operations: StartOperations = createStartOperations({
  store: startStore,
  mode: runtimeMode,
  accounts: accountStorage,
  lifecycle: dbLifecycle,
  tokens: apiClient,
  isOffline: isOfflineFailure,
});

export const startOperations = operations;

export const signInOperations: SignInOperations = createSignInOperations({
  store: startStore,
  api: apiClient,
  adoptSession: (session) => operations.adoptSession(session),
  forgetSession: () => operations.forgetSession(),
  currentSession: () => operations.currentSession(),
  async device() {
    const info = await invoke<{ version?: unknown }>("app_info").catch(() => null);
    return {
      platform: platformOf(typeof navigator === "undefined" ? "" : navigator.userAgent),
      app_version: typeof info?.version === "string" ? info.version : previewAppVersion,
    };
  },
  async openUrl(url) {
    const answer = await invoke<{ opened?: unknown }>("open_url", { url });
    // Browser mode has no system opener: the page opens the link itself.
    if (answer?.opened !== true) window.open(url, "_blank", "noopener,noreferrer");
  },
  // No Google OAuth client is configured for this build yet.
  googleIdToken: () => Promise.reject(googleUnavailableCode),
  async deleteLocalAccount(googleSub) {
    await invoke<null>("account_delete_local", { googleSub });
  },
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  now: () => Date.now(),
});

// Start-up milestones for the benchmarks and the window's self-test.
let markedStatus = startStore.get().status;
startStore.subscribe(() => {
  const { status } = startStore.get();
  if (status !== markedStatus && typeof performance.mark === "function") {
    performance.mark(`dovrik:start:${status}`);
  }
  markedStatus = status;
});
