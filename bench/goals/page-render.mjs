#!/usr/bin/env node
// The goals page over the ten-year life (bench/dataset) in browser mode: time from the click on
// the sidebar link to the moment every shown goal card is on screen, with the page's default
// filter (active goals). "fresh" runs start from a settled app newly loaded on a page that reads
// no goals (bench/client/settled.mjs: the page's chunk is in the browser cache, the query cache
// is empty, so the goal list and its progress are read); "cached" runs navigate back while the
// list is still fresh. Last, the time from choosing the status
// filter "All" to every live goal's card on screen.
// Goal ≤ 150 ms. Usage: scripts/with-keyring.sh node bench/goals/page-render.mjs [RUNS]
import { summarise } from "../client/stats.mjs";
import { loadSettled, NEUTRAL_PAGE } from "../client/settled.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);

// Starts the clock at the click and stops it when the expected number of cards exists.
async function timeNavigation(page, expected) {
  return page.evaluate(
    (count) =>
      new Promise((resolve) => {
        const link = document.querySelector('nav[aria-label] a[href="/goals"]');
        const start = performance.now();
        const check = () => {
          if (document.querySelectorAll("[data-goal-id]").length >= count) {
            observer.disconnect();
            requestAnimationFrame(() => resolve(performance.now() - start));
          }
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true });
        link.click();
      }),
    expected,
  );
}

// Switches the status filter as a person would and waits for `count` cards.
async function timeStatusFilter(page, value, count) {
  return page.evaluate(
    ([status, expected]) =>
      new Promise((resolve) => {
        const select = document.querySelector('select:has(option[value="all"])');
        const start = performance.now();
        const check = () => {
          if (document.querySelectorAll("[data-goal-id]").length === expected) {
            observer.disconnect();
            requestAnimationFrame(() => resolve(performance.now() - start));
          }
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true });
        Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, status);
        select.dispatchEvent(new Event("change", { bubbles: true }));
      }),
    [value, count],
  );
}

const app = await openAppWithLife("bench-goals-page");
try {
  const { page, browser, life } = app;
  const live = life.tables.goals.filter((g) => g.deleted_at === null);
  const activeGoals = live.filter((g) => g.status === "active").length;
  const nav = page.locator("nav[aria-label]");
  // Loads the page chunk once, from a settled app (right after the reload the sidebar is not
  // there yet); the first read also brings linked values and the day's progress log up to date,
  // which later reads then find unchanged.
  await loadSettled(page, app.host.origin);
  await timeNavigation(page, activeGoals);

  // See progress-map.mjs: the second pass asks for gzip instead of the browser's Brotli.
  for (const encoding of ["browser default", "gzip"]) {
    if (encoding === "gzip") await browser.context.setExtraHTTPHeaders({ "accept-encoding": "gzip" });
    const samples = { fresh: [], cached: [] };
    for (let i = 0; i < runs; i += 1) {
      await loadSettled(page, app.host.origin);
      samples.fresh.push(await timeNavigation(page, activeGoals));
      await nav.locator(`a[href="${NEUTRAL_PAGE}"]`).click();
      await page.waitForFunction((path) => location.pathname === path, NEUTRAL_PAGE);
      samples.cached.push(await timeNavigation(page, activeGoals));
    }
    console.log(
      `goals page, ${activeGoals} active goals shown of ${live.length}, ${runs} runs after a warm-up, ${encoding} (ms from the click):`,
    );
    console.log(`  fresh app, list read     ${summarise(samples.fresh)}`);
    console.log(`  list still cached        ${summarise(samples.cached)}`);
  }

  const allShown = [];
  await timeStatusFilter(page, "all", live.length); // warm-up
  await timeStatusFilter(page, "active", activeGoals);
  for (let i = 0; i < runs; i += 1) {
    allShown.push(await timeStatusFilter(page, "all", live.length));
    await timeStatusFilter(page, "active", activeGoals);
  }
  console.log(`goals page, status filter "All": ${live.length} cards, ${runs} runs after a warm-up (ms from the choice):`);
  console.log(`  every status shown       ${summarise(allShown)}`);
} finally {
  await app.close();
}
