#!/usr/bin/env node
// The tasks page over the ten-year life (bench/dataset: 5,000 tasks, 300 open) in browser mode:
// time from the click on the sidebar link to the moment every open task's row is on screen (the
// done group starts folded). "fresh" runs start from a newly loaded app (the page's chunk is in
// the browser cache, the query cache is empty); "cached" runs navigate back while the list is
// still fresh.
// Goal ≤ 150 ms. Usage: scripts/with-keyring.sh node bench/tasks/page-render.mjs [RUNS]
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);

// Starts the clock at the click and stops it at the frame after `expected` rows exist.
export async function timeNavigation(page, expected) {
  return page.evaluate(
    (count) =>
      new Promise((resolve) => {
        const link = document.querySelector('nav[aria-label] a[href="/tasks"]');
        const start = performance.now();
        const check = () => {
          if (document.querySelectorAll("[data-task-id]").length >= count) {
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

const app = await openAppWithLife("bench-tasks-page");
try {
  const { page, life } = app;
  const live = life.tables.tasks.filter((t) => t.deleted_at === null);
  const open = live.filter((t) => t.status === "open").length;
  const nav = page.locator("nav[aria-label]");
  await nav.waitFor();
  await timeNavigation(page, open); // loads the page's chunk once

  const samples = { fresh: [], cached: [] };
  for (let i = 0; i < runs; i += 1) {
    await page.goto(`${app.host.origin}/`);
    await nav.waitFor();
    samples.fresh.push(await timeNavigation(page, open));
    await nav.locator('a[href="/"]').click();
    await page.waitForFunction(() => location.pathname === "/");
    samples.cached.push(await timeNavigation(page, open));
  }
  console.log(`tasks page, ${open} open tasks shown of ${live.length}, ${runs} runs after a warm-up (ms from the click):`);
  console.log(`  fresh app, list read     ${summarise(samples.fresh)}`);
  console.log(`  list still cached        ${summarise(samples.cached)}`);
} finally {
  await app.close();
}
