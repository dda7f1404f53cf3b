// How the page benchmarks start: from a settled app on a page that has not read the measured
// page's data. "Settled" means freshly loaded (an empty query cache), the start sequence over,
// the layout on screen, and no request of any kind (host reads, page chunks preloaded in idle
// time, the layout's services) for `quietMs`; only then is the sidebar link clicked.

/** The page the benchmarks start from unless they say otherwise: it reads nothing they measure. */
export const NEUTRAL_PAGE = "/account";

/** Loads `path` afresh and waits until the app is settled on it. */
export async function loadSettled(page, origin, path = NEUTRAL_PAGE, { quietMs = 700, timeoutMs = 120_000 } = {}) {
  let inflight = 0;
  let last = Date.now();
  const started = () => {
    inflight += 1;
    last = Date.now();
  };
  const ended = () => {
    inflight = Math.max(0, inflight - 1);
    last = Date.now();
  };
  page.on("request", started);
  page.on("requestfinished", ended);
  page.on("requestfailed", ended);
  try {
    await page.goto(`${origin}${path}`);
    await page.locator("nav[aria-label]").waitFor({ timeout: timeoutMs });
    const deadline = Date.now() + timeoutMs;
    while (inflight > 0 || Date.now() - last < quietMs) {
      if (Date.now() > deadline) throw new Error(`the app on ${path} did not settle in ${timeoutMs} ms`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  } finally {
    page.off("request", started);
    page.off("requestfinished", ended);
    page.off("requestfailed", ended);
  }
}

/**
 * Clicks the sidebar link to `href` and answers the time from the click to the frame after
 * `drawn` (a selector) first matches, with the host requests made meanwhile: how many, their
 * span, and the bytes their answers carried.
 */
export async function timeClickTo(page, href, drawn) {
  const bytes = [];
  const onResponse = async (response) => {
    if (!response.url().includes("/bridge/")) return;
    try {
      bytes.push((await response.body()).length);
    } catch {
      // A response whose body is gone (a reload) carries nothing we measure.
    }
  };
  page.on("response", onResponse);
  try {
    const timing = await page.evaluate(
      ([link, selector]) =>
        new Promise((resolve) => {
          const anchor = document.querySelector(`nav[aria-label] a[href="${link}"]`);
          performance.clearResourceTimings();
          const start = performance.now();
          const check = () => {
            if (!document.querySelector(selector)) return;
            observer.disconnect();
            requestAnimationFrame(() => {
              const elapsed = performance.now() - start;
              const requests = performance
                .getEntriesByType("resource")
                .filter((entry) => entry.name.includes("/bridge/"));
              const span = requests.length
                ? Math.max(...requests.map((r) => r.responseEnd)) -
                  Math.min(...requests.map((r) => r.startTime))
                : 0;
              resolve({ elapsed, span, count: requests.length });
            });
          };
          const observer = new MutationObserver(check);
          observer.observe(document.body, { subtree: true, childList: true, attributes: true });
          anchor.click();
          check();
        }),
      [href, drawn],
    );
    // Let the last answers' bodies be read.
    await page.waitForTimeout(50);
    return { ...timing, bytes: bytes.reduce((sum, n) => sum + n, 0) };
  } finally {
    page.off("response", onResponse);
  }
}
