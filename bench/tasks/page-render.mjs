#!/usr/bin/env node
// The tasks page over the ten-year life (bench/dataset: 5,000 tasks, 300 open) in browser mode:
// time from the click on the sidebar link to the first screen of rows, and to every open task's
// row (the done group starts folded). "fresh" runs start from a newly loaded app (the page's
// chunk is in the browser cache, the query cache is empty); "cached" runs navigate back while
// the list is still fresh.
// Goal ≤ 150 ms. Usage: scripts/with-keyring.sh node bench/tasks/page-render.mjs [RUNS]
import { availableParallelism, loadavg } from "node:os";
import { summarise } from "../client/stats.mjs";
import { loadSettled, NEUTRAL_PAGE } from "../client/settled.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);

// Starts the clock at the click. The first screen is there at the frame after the rows reach
// the bottom of the window (or every open task is drawn); the whole list at the frame after
// every open task's row exists.
export async function timeNavigation(page, expected) {
  return page.evaluate(
    (count) =>
      new Promise((resolve) => {
        const link = document.querySelector('nav[aria-label] a[href="/tasks"]');
        const start = performance.now();
        let firstScreen = null;
        const check = () => {
          const rows = document.querySelectorAll("[data-task-id]");
          if (firstScreen === null && rows.length > 0) {
            const full = rows.length >= count || rows[rows.length - 1].getBoundingClientRect().top >= innerHeight;
            if (full) {
              firstScreen = 0;
              requestAnimationFrame(() => {
                firstScreen = performance.now() - start;
              });
            }
          }
          if (rows.length >= count) {
            observer.disconnect();
            requestAnimationFrame(() =>
              requestAnimationFrame(() => resolve({ firstScreen, whole: performance.now() - start })),
            );
          }
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true });
        link.click();
      }),
    expected,
  );
}

const app = await openAppWithLife("bench-tasks-page");
try {
  const { page, life } = app;
  const live = life.tables.tasks.filter((t) => t.deleted_at === null);
  const open = live.filter((t) => t.status === "open").length;
  const nav = page.locator("nav[aria-label]");
  await nav.waitFor();
  await timeNavigation(page, open); // loads the page's chunk once

  const samples = { fresh: [], cached: [], freshWhole: [], cachedWhole: [] };
  const note = (kind, { firstScreen, whole }) => {
    samples[kind].push(firstScreen);
    samples[`${kind}Whole`].push(whole);
  };
  for (let i = 0; i < runs; i += 1) {
    await loadSettled(page, app.host.origin);
    note("fresh", await timeNavigation(page, open));
    await nav.locator(`a[href="${NEUTRAL_PAGE}"]`).click();
    await page.waitForFunction((path) => location.pathname === path, NEUTRAL_PAGE);
    note("cached", await timeNavigation(page, open));
  }
  console.log(`tasks page, ${open} open tasks shown of ${live.length}, ${runs} runs after a warm-up (ms from the click):`);
  console.log(`  first screen, fresh app (list read)   ${summarise(samples.fresh)}`);
  console.log(`  first screen, list still cached      ${summarise(samples.cached)}`);
  console.log(`  every open row, fresh app            ${summarise(samples.freshWhole)}`);
  console.log(`  every open row, list still cached    ${summarise(samples.cachedWhole)}`);
  console.log(`  machine load ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores`);
} finally {
  await app.close();
}
