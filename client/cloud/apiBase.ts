/**
 * Browser mode serves the interface to local test harnesses, which run their own API server on
 * a free port. They name it with `?api=` on the first page load; the address is kept for the
 * tab's later reloads. Only loopback addresses count, and only in browser mode (the caller
 * checks the mode), so the desktop window always talks to the configured server.
 */
const storageKey = "dovrik.test.apiBase";

export function loopbackApiBase(text: string | null): string | null {
  if (!text) return null;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  if (url.protocol !== "http:" || (url.hostname !== "127.0.0.1" && url.hostname !== "localhost"))
    return null;
  if (url.username || url.password || url.search || url.hash) return null;
  return `${url.origin}${url.pathname}`.replace(/\/+$/, "");
}

/** Reads and remembers the harness's address; null when none was given. */
export function harnessApiBase(
  search: string,
  storage: Pick<Storage, "getItem" | "setItem"> | undefined,
): string | null {
  const given = loopbackApiBase(new URLSearchParams(search).get("api"));
  if (given) {
    storage?.setItem(storageKey, given);
    return given;
  }
  return loopbackApiBase(storage?.getItem(storageKey) ?? null);
}

/**
 * True for the reference server on this computer, whose Telegram sign-in opens its own
 * confirmation page instead of a bot.
 */
export const isLocalServer = (apiBase: string): boolean => loopbackApiBase(apiBase) !== null;
