#!/usr/bin/env node
// The Today page over the ten-year life (bench/dataset) in browser mode: time from the click on
// the sidebar link (from the goals page) to the frame after every Today card holds its data,
// "fresh" from a newly loaded app (empty query cache) and "cached" when its reads are still
// fresh. For the fresh runs also the span of the host requests made for the page (first request
// start to last response end) and how many there were.
// Goals: navigation ≤ 200 ms; all of Today's queries ≤ 60 ms.
// Usage: scripts/with-keyring.sh node bench/today/page-render.mjs [RUNS]
import { availableParallelism, loadavg } from "node:os";
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);

/** Every Today card present (six carry the mark) and none still loading. */
export const todayDrawn =
  "main:has([data-today-widget]:nth-of-type(6)):not(:has([data-today-widget][data-loading]))";

async function timeNavigation(page) {
  return page.evaluate(
    (drawn) =>
      new Promise((resolve) => {
        const link = document.querySelector('nav[aria-label] a[href="/"]');
        performance.clearResourceTimings();
        const start = performance.now();
        const check = () => {
          if (!document.querySelector(drawn)) return;
          observer.disconnect();
          requestAnimationFrame(() => {
            const elapsed = performance.now() - start;
            const requests = performance
              .getEntriesByType("resource")
              .filter((entry) => entry.name.includes("/bridge/db_"));
            const span = requests.length
              ? Math.max(...requests.map((r) => r.responseEnd)) - Math.min(...requests.map((r) => r.startTime))
              : 0;
            const longest = requests.length ? Math.max(...requests.map((r) => r.duration)) : 0;
            const firstStart = requests.length ? Math.min(...requests.map((r) => r.startTime)) - start : 0;
            resolve({ elapsed, span, count: requests.length, longest, firstStart });
          });
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true, attributes: true });
        link.click();
      }),
    todayDrawn,
  );
}

const app = await openAppWithLife("bench-today-page");
try {
  const { page } = app;
  const nav = page.locator("nav[aria-label]");
  const toGoals = async () => {
    await nav.locator('a[href="/goals"]').click();
    await page.waitForFunction(() => location.pathname === "/goals");
    await page.locator("[data-goal-id]").first().waitFor();
  };
  // Loads the page chunks once.
  await toGoals();
  await timeNavigation(page);
  const samples = { fresh: [], cached: [], span: [], count: [], longest: [], firstStart: [] };
  for (let i = 0; i < runs; i += 1) {
    await page.goto(`${app.host.origin}/goals`);
    await page.locator("[data-goal-id]").first().waitFor();
    // The goals page reads the goal board, which Today shares; the rest is read on arrival.
    const fresh = await timeNavigation(page);
    samples.fresh.push(fresh.elapsed);
    samples.span.push(fresh.span);
    samples.count.push(fresh.count);
    samples.longest.push(fresh.longest);
    samples.firstStart.push(fresh.firstStart);
    await toGoals();
    samples.cached.push((await timeNavigation(page)).elapsed);
  }
  console.log(`today page, ${runs} runs after a warm-up (ms from the click):`);
  console.log(`  every card drawn, fresh reads        ${summarise(samples.fresh)}`);
  console.log(`  every card drawn, reads still fresh  ${summarise(samples.cached)}`);
  console.log(`  host requests of a fresh arrival     ${summarise(samples.span)}`);
  console.log(`  number of host requests              ${summarise(samples.count)}`);
  console.log(`  longest single host request          ${summarise(samples.longest)}`);
  console.log(`  click to the first host request      ${summarise(samples.firstStart)}`);
  console.log(`  machine load ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores`);
} finally {
  await app.close();
}
