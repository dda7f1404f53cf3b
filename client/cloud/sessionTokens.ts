import { HttpError, OfflineError } from "./errors";

export type FetchFn = (url: string, init: RequestInit) => Promise<Response>;

export interface TokenHolder {
  getRefresh(): string | null;
  setRefresh(token: string): Promise<void>;
  onSignedOut(): void;
}

export interface SessionTokens {
  /** True when a new access token was obtained; false when there is no refresh token or the
   * server rejected it (the holder has then been told to sign out). No answer → OfflineError. */
  refresh(): Promise<boolean>;
  /** Tells the server to forget the refresh token; never waits, never fails. */
  logout(refreshToken: string): void;
  access(): string | null;
  setAccess(token: string | null): void;
}

/**
 * The server-token part of the API client that the start gate needs: a single-flight refresh
 * that rotates and persists the refresh token, and a fire-and-forget logout. The access token
 * lives only in memory.
 */
export function createSessionTokens(
  baseUrl: string,
  fetchFn: FetchFn,
  holder: TokenHolder,
): SessionTokens {
  let access: string | null = null;
  let refreshing: Promise<boolean> | null = null;

  async function post(path: string, body: unknown): Promise<Record<string, unknown>> {
    let response: Response;
    try {
      response = await fetchFn(`${baseUrl}${path}`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify(body),
      });
    } catch {
      throw new OfflineError();
    }
    const parsed = await response
      .json()
      .then((v: unknown) =>
        v !== null && typeof v === "object" ? (v as Record<string, unknown>) : {},
      )
      .catch(() => ({}));
    if (!response.ok) throw new HttpError(response.status, parsed);
    return parsed;
  }

  async function runRefresh(): Promise<boolean> {
    const token = holder.getRefresh();
    if (!token) return false;
    try {
      const answer = await post("/auth/refresh", { refresh: token });
      access = typeof answer.access === "string" ? answer.access : null;
      if (typeof answer.refresh === "string") await holder.setRefresh(answer.refresh);
      return true;
    } catch (failure) {
      if (failure instanceof HttpError && failure.status === 401) {
        access = null;
        holder.onSignedOut();
        return false;
      }
      throw failure;
    }
  }

  return {
    refresh() {
      refreshing ??= runRefresh().finally(() => {
        refreshing = null;
      });
      return refreshing;
    },
    logout(refreshToken) {
      post("/auth/logout", { refresh: refreshToken }).catch(() => undefined);
    },
    access: () => access,
    setAccess(token) {
      access = token;
    },
  };
}
