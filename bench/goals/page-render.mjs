#!/usr/bin/env node
// The goals page with 500 goals in browser mode: time from the click on the sidebar link to
// the moment every shown goal card is on screen. "fresh" runs start from a newly loaded app
// (the page's chunk is in the browser cache, the query cache is empty, so the goal list and
// its progress are read); "cached" runs navigate back while the list is still fresh.
// Goal ≤ 150 ms. Usage: scripts/with-keyring.sh node bench/goals/page-render.mjs [RUNS]
import { openBrowser } from "../../e2e/support/browser.mjs";
import { startHost, testSession } from "../../e2e/support/host.mjs";
import { summarise } from "../client/stats.mjs";
import { goalsFixture, seed } from "./seed.mjs";

const runs = Number(process.argv[2] ?? 20);
const statements = goalsFixture({ goals: 500, values: 2000, milestones: 500 });
const activeGoals = statements.filter(
  (s) => s.sql.startsWith("INSERT INTO goals") && s.params[9] === "active",
).length;

// Starts the clock at the click and stops it when the expected number of cards exists.
async function timeNavigation(page) {
  return page.evaluate(
    (expected) =>
      new Promise((resolve) => {
        const link = document.querySelector('nav[aria-label] a[href="/goals"]');
        const start = performance.now();
        const check = () => {
          if (document.querySelectorAll("[data-goal-id]").length >= expected) {
            observer.disconnect();
            requestAnimationFrame(() => resolve(performance.now() - start));
          }
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true });
        link.click();
      }),
    activeGoals,
  );
}

const host = await startHost();
const browser = await openBrowser();
try {
  await host.bridge("session_set", {
    session: testSession("bench-goals-page"),
  });
  const page = browser.page;
  await page.goto(host.url);
  const nav = page.locator("nav[aria-label]");
  await nav.waitFor();
  await seed(host.bridge, statements);
  await timeNavigation(page); // loads the page chunk once

  // See progress-map.mjs: the second pass asks for gzip instead of the browser's Brotli.
  for (const encoding of ["browser default", "gzip"]) {
    if (encoding === "gzip")
      await browser.context.setExtraHTTPHeaders({ "accept-encoding": "gzip" });
    const samples = { fresh: [], cached: [] };
    for (let i = 0; i < runs; i += 1) {
      await page.goto(`${host.origin}/`);
      await nav.waitFor();
      samples.fresh.push(await timeNavigation(page));
      await nav.locator('a[href="/"]').click();
      await page.waitForFunction(() => location.pathname === "/");
      samples.cached.push(await timeNavigation(page));
    }
    console.log(
      `goals page, ${activeGoals} active goals shown of 500, ${runs} runs, ${encoding} (ms from the click):`,
    );
    console.log(`  fresh app, list read     ${summarise(samples.fresh)}`);
    console.log(`  list still cached        ${summarise(samples.cached)}`);
  }
} finally {
  await browser.close();
  await host.stop();
}
