import { HostError } from "./errorText";

/** Named arguments of a host command (camelCase on the wire). */
export type CommandArgs = Readonly<Record<string, unknown>>;

export interface Transport {
  readonly kind: "window" | "browser";
  send(command: string, args: CommandArgs): Promise<unknown>;
}

interface ScriptMessageHandler {
  /** The message as JSON text; the host then answers with JSON text (parsed once, here). */
  postMessage(message: string): Promise<unknown>;
}

interface WebKitWindow {
  webkit?: { messageHandlers?: { dovrik?: ScriptMessageHandler } };
}

/** The desktop window's message handler, when the page runs inside the host's web view. */
export function findWindowHandler(scope: unknown): ScriptMessageHandler | null {
  const handler = (scope as WebKitWindow | undefined)?.webkit?.messageHandlers?.dovrik;
  return handler && typeof handler.postMessage === "function" ? handler : null;
}

export function windowTransport(handler: ScriptMessageHandler): Transport {
  return {
    kind: "window",
    async send(command, args) {
      try {
        const answer = await handler.postMessage(JSON.stringify({ command, args }));
        return typeof answer === "string" ? (JSON.parse(answer) as unknown) : answer;
      } catch (failure) {
        const text = failure instanceof Error ? failure.message : String(failure);
        throw new HostError(text, command);
      }
    },
  };
}

export type FetchLike = (input: string, init: RequestInit) => Promise<Response>;

/**
 * Browser mode: the same command table over HTTP on the page's own origin. The access cookie
 * set by the token link travels with `credentials: "same-origin"`.
 */
export function httpTransport(fetchImpl: FetchLike, basePath = ""): Transport {
  return {
    kind: "browser",
    async send(command, args) {
      const response = await fetchImpl(`${basePath}/bridge/${encodeURIComponent(command)}`, {
        method: "POST",
        credentials: "same-origin",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(args),
      });
      const text = await response.text();
      const body = parseJson(text);
      if (response.ok) return body.ok ? body.value : null;
      // The host always rejects with a JSON string; anything else came from something else.
      if (body.ok && typeof body.value === "string") throw new HostError(body.value, command);
      throw new HostError(text || `HTTP ${response.status}`, command, false);
    },
  };
}

function parseJson(text: string): { ok: true; value: unknown } | { ok: false } {
  if (text === "") return { ok: false };
  try {
    return { ok: true, value: JSON.parse(text) as unknown };
  } catch {
    return { ok: false };
  }
}
