import { HttpError, OfflineError } from "./errors";

export type FetchFn = (url: string, init: RequestInit) => Promise<Response>;

/** A JSON object as the server answers it; fields are read and checked where they are used. */
export type ApiAnswer = Record<string, unknown>;

export type ApiMethod = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

/** What the client needs from the session: the refresh token, its rotation, and sign-out. */
export interface TokenHolder {
  getRefresh(): string | null;
  /** Keeps the rotated token in the session record and persists the record. */
  setRefresh(token: string): Promise<void>;
  onSignedOut(): void;
}

function asObject(value: unknown): ApiAnswer {
  return value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as ApiAnswer)
    : {};
}

async function parsedBody(response: Response): Promise<ApiAnswer> {
  try {
    return asObject(JSON.parse(await response.text()));
  } catch {
    return {};
  }
}

/**
 * The one client of the product's API server. The access token lives only here, in memory;
 * a refresh runs at most once at a time so that a rotated refresh token is spent only once.
 */
export class ApiClient {
  access: string | null = null;
  refreshing: Promise<boolean> | null = null;

  constructor(
    public baseUrl: string,
    readonly tokens: TokenHolder,
    private readonly fetchFn: FetchFn = (url, init) => fetch(url, init),
  ) {}

  setAccess(token: string | null): void {
    this.access = token;
  }

  hasAccess(): boolean {
    return this.access !== null;
  }

  /** One request; 204 yields undefined, other successes the body object (or {}). */
  async raw(
    method: ApiMethod,
    path: string,
    body?: unknown,
    auth = true,
  ): Promise<ApiAnswer | undefined> {
    const headers: Record<string, string> = {};
    const init: RequestInit = { method, headers };
    if (body !== undefined) {
      headers["content-type"] = "application/json";
      init.body = JSON.stringify(body);
    }
    if (auth && this.access !== null) headers.authorization = `Bearer ${this.access}`;
    let response: Response;
    try {
      response = await this.fetchFn(`${this.baseUrl}${path}`, init);
    } catch {
      throw new OfflineError();
    }
    if (response.status === 204) return undefined;
    const parsed = await parsedBody(response);
    if (response.status < 200 || response.status > 299) {
      throw new HttpError(response.status, parsed);
    }
    return parsed;
  }

  /** An authenticated call: refreshes first without an access token, and once after a 401. */
  async request(method: ApiMethod, path: string, body?: unknown): Promise<ApiAnswer | undefined> {
    if (this.access === null) await this.refresh();
    try {
      return await this.raw(method, path, body, true);
    } catch (failure) {
      if (failure instanceof HttpError && failure.status === 401 && (await this.refresh())) {
        return this.raw(method, path, body, true);
      }
      throw failure;
    }
  }

  /**
   * True when a new access token was obtained; false without a refresh token or when the server
   * rejected it (the holder has then been told to sign out). Other failures reach the caller.
   */
  refresh(): Promise<boolean> {
    this.refreshing ??= this.runRefresh().finally(() => {
      this.refreshing = null;
    });
    return this.refreshing;
  }

  /** Tells the server to forget a refresh token; nobody waits for it and its failure is moot. */
  logout(refreshToken: string): void {
    this.raw("POST", "/auth/logout", { refresh: refreshToken }, false).catch(() => undefined);
  }

  private async runRefresh(): Promise<boolean> {
    const token = this.tokens.getRefresh();
    if (!token) return false;
    try {
      const answer = (await this.raw("POST", "/auth/refresh", { refresh: token }, false)) ?? {};
      this.access = typeof answer.access === "string" ? answer.access : null;
      if (typeof answer.refresh === "string") await this.tokens.setRefresh(answer.refresh);
      return true;
    } catch (failure) {
      if (failure instanceof HttpError && failure.status === 401) {
        this.access = null;
        this.tokens.onSignedOut();
        return false;
      }
      throw failure;
    }
  }
}
