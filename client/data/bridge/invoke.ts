import { HostError } from "./errorText";
import {
  type CommandArgs,
  type FetchLike,
  type Transport,
  findWindowHandler,
  httpTransport,
  windowTransport,
} from "./transports";

/** Where the interface runs: inside the desktop window, in browser mode, or in neither. */
export type RuntimeMode = "window" | "browser" | "preview";

export interface Bridge {
  /** Settles once the transport is known; later calls answer at once. */
  mode(): Promise<RuntimeMode>;
  /** Calls one host command; rejects with a `HostError` carrying the host's text. */
  invoke<T = unknown>(command: string, args?: CommandArgs): Promise<T>;
}

export interface BridgeEnvironment {
  scope: unknown;
  fetch: FetchLike | undefined;
}

const previewMessage = "Нет связи с программой: интерфейс открыт без хоста";

/**
 * Detection order: the window's message handler, else one `app_info` probe over HTTP on the
 * page's origin (browser mode answers it), else preview. The probe runs only once per load.
 */
export function createBridge(environment: BridgeEnvironment): Bridge {
  let detected: Promise<Transport | null> | null = null;

  function detect(): Promise<Transport | null> {
    detected ??= (async () => {
      const handler = findWindowHandler(environment.scope);
      if (handler) return windowTransport(handler);
      if (!environment.fetch) return null;
      const candidate = httpTransport(environment.fetch);
      try {
        const info = await candidate.send("app_info", {});
        return info !== null && typeof info === "object" ? candidate : null;
      } catch (failure) {
        // The host refusing (say, a missing access cookie) is still the host: its text reaches
        // the start screen instead of a silent preview without data.
        return failure instanceof HostError && failure.fromHost ? candidate : null;
      }
    })();
    return detected;
  }

  return {
    async mode() {
      const transport = await detect();
      return transport ? transport.kind : "preview";
    },
    async invoke<T>(command: string, args: CommandArgs = {}): Promise<T> {
      const transport = await detect();
      if (!transport) throw new HostError(previewMessage, command, false);
      return (await transport.send(command, args)) as T;
    },
  };
}

function browserFetch(): FetchLike | undefined {
  if (typeof fetch !== "function" || typeof location === "undefined") return undefined;
  if (location.protocol !== "http:" && location.protocol !== "https:") return undefined;
  return (input, init) => fetch(input, init);
}

/** The one bridge of this interface load. */
export const bridge: Bridge = createBridge({
  scope: typeof window === "undefined" ? undefined : window,
  fetch: browserFetch(),
});

export const invoke = <T = unknown>(command: string, args?: CommandArgs): Promise<T> =>
  bridge.invoke<T>(command, args);
