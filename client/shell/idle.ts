/**
 * Runs `task` once the page is idle. Where the browser cannot tell (a WebKit without
 * requestIdleCallback), it runs after `fallbackMs`.
 */
export function whenIdle(task: () => void, fallbackMs = 200): { cancel: () => void } {
  if (typeof requestIdleCallback === "function") {
    const handle = requestIdleCallback(task, { timeout: 2000 });
    return { cancel: () => cancelIdleCallback(handle) };
  }
  const handle = setTimeout(task, fallbackMs);
  return { cancel: () => clearTimeout(handle) };
}
