import type { StartStore } from "@data/start/startStore";
import type { ApiAnswer, ApiClient } from "./apiClient";
import { HttpError, OfflineError } from "./errors";
import type { Session } from "@data/session";

/** The two ticked boxes of the sign-in screen. */
export interface Consent {
  age18: true;
  terms: true;
}

export interface DeviceDescription {
  platform: "windows" | "macos" | "linux";
  app_version: string;
}

export const previewAppVersion = __DOVRIK_VERSION__;

/** The `error` of a Google sign-in while this build has no Google client. */
export const googleUnavailableCode = "google_unavailable";

export function platformOf(userAgent: string): DeviceDescription["platform"] {
  const ua = userAgent.toLowerCase();
  if (ua.includes("windows")) return "windows";
  if (ua.includes("mac os")) return "macos";
  return "linux";
}

/** The session record a sign-in answer stands for; null when the answer lacks a field. */
export function sessionFromAnswer(answer: ApiAnswer): Session | null {
  const user = answer.user;
  if (user === null || typeof user !== "object") return null;
  const u = user as Record<string, unknown>;
  const key =
    typeof u.account_key === "string" && u.account_key !== "" ? u.account_key : u.google_sub;
  if (typeof key !== "string" || key === "") return null;
  if (typeof answer.refresh !== "string" || typeof answer.device_id !== "string") return null;
  return {
    google_sub: key,
    email: typeof u.email === "string" ? u.email : null,
    name: typeof u.name === "string" ? u.name : null,
    refresh_token: answer.refresh,
    device_id: answer.device_id,
  };
}

/** The `error` value a failed sign-in leaves on the sign-in screen. */
export function signInErrorOf(failure: unknown): string {
  if (failure instanceof OfflineError || failure instanceof HttpError) return failure.message;
  if (typeof failure === "string") return failure;
  if (failure instanceof Error && failure.message !== "") return failure.message;
  return "failed";
}

const telegramCodes = new Set(["rejected", "consent_required", "expired"]);

function telegramErrorOf(failure: unknown): string {
  if (failure instanceof HttpError && typeof failure.body.error === "string") {
    if (telegramCodes.has(failure.body.error)) return `tg_${failure.body.error}`;
  }
  return signInErrorOf(failure);
}

export interface SignInDeps {
  store: StartStore;
  api: ApiClient;
  /** Keeps and persists the new session, opens its database and shows the mapped state. */
  adoptSession(session: Session): Promise<void>;
  /** Called after the account's local data was deleted. */
  forgetSession(): void;
  currentSession(): Session | null;
  device(): Promise<DeviceDescription>;
  /** The system's opener; a failure to open is the caller's to ignore. */
  openUrl(url: string): Promise<void>;
  /** The host's Google flow; resolves with the ID token. */
  googleIdToken(): Promise<string>;
  deleteLocalAccount(googleSub: string): Promise<void>;
  sleep(ms: number): Promise<void>;
  now(): number;
}

export interface SignInOperations {
  signIn(consent: Consent): Promise<void>;
  signInTelegram(consent: Consent): Promise<void>;
  cancelTelegram(): void;
  dismissBotWelcome(): void;
  deleteAccount(): Promise<void>;
}

export const pollIntervalMs = 2000;

export function createSignInOperations(deps: SignInDeps): SignInOperations {
  const { store, api } = deps;
  // Every Telegram attempt takes a number; a newer attempt or a cancel makes older ones moot.
  let generation = 0;

  async function applyAnswer(answer: ApiAnswer): Promise<void> {
    const session = sessionFromAnswer(answer);
    if (!session || typeof answer.access !== "string") throw new Error("failed");
    api.setAccess(answer.access);
    await deps.adoptSession(session);
  }

  async function signIn(consent: Consent): Promise<void> {
    generation += 1;
    store.update({ status: "signing_in", error: null, tgLogin: null });
    try {
      const idToken = await deps.googleIdToken();
      const device = await deps.device();
      const answer = await api.raw(
        "POST",
        "/auth/google",
        { id_token: idToken, device, consent },
        false,
      );
      await applyAnswer(answer ?? {});
    } catch (failure) {
      store.update({ status: "signed_out", error: signInErrorOf(failure) });
    }
  }

  async function signInTelegram(consent: Consent): Promise<void> {
    const mine = ++generation;
    const current = () => mine === generation;
    store.update({ status: "signing_in", error: null, tgLogin: null });
    const fail = (failure: unknown) => {
      if (current())
        store.update({ status: "signed_out", tgLogin: null, error: telegramErrorOf(failure) });
    };
    let start: ApiAnswer;
    try {
      const device = await deps.device();
      start = (await api.raw("POST", "/auth/telegram/start", { device, consent }, false)) ?? {};
    } catch (failure) {
      fail(failure);
      return;
    }
    if (!current()) return;
    const startUrl = typeof start.start_url === "string" ? start.start_url : "";
    const confirmCode = typeof start.confirm_code === "string" ? start.confirm_code : "";
    const pollToken = start.poll_token;
    const expiresAt = typeof start.expires_at === "string" ? Date.parse(start.expires_at) : NaN;
    if (startUrl === "" || typeof pollToken !== "string" || Number.isNaN(expiresAt)) {
      fail("failed");
      return;
    }
    store.update({ status: "tg_waiting", tgLogin: { startUrl, confirmCode } });
    deps.openUrl(startUrl).catch(() => undefined);

    while (deps.now() < expiresAt && current()) {
      await deps.sleep(pollIntervalMs);
      if (!current()) return;
      let answer: ApiAnswer;
      try {
        answer =
          (await api.raw("POST", "/auth/telegram/poll", { poll_token: pollToken }, false)) ?? {};
      } catch (failure) {
        if (failure instanceof OfflineError) continue;
        fail(failure);
        return;
      }
      if (!("access" in answer)) continue;
      if (!current()) return;
      store.update({ tgLogin: null, botWelcome: answer.is_new === true });
      try {
        await applyAnswer(answer);
      } catch (failure) {
        fail(failure);
      }
      return;
    }
    if (current()) store.update({ status: "signed_out", tgLogin: null, error: "tg_expired" });
  }

  return {
    signIn,
    signInTelegram,
    cancelTelegram() {
      generation += 1;
      store.update({ status: "signed_out", tgLogin: null, error: null });
    },
    dismissBotWelcome() {
      store.update({ botWelcome: false });
    },
    async deleteAccount() {
      const session = deps.currentSession();
      if (!session) return;
      await api.request("DELETE", "/me");
      await deps.deleteLocalAccount(session.google_sub);
      deps.forgetSession();
    },
  };
}
