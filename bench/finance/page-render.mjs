#!/usr/bin/env node
// The finance page over the ten-year life (bench/dataset) in browser mode: time from the click
// on the sidebar link to the Transactions tab's first screen (its first 40 rows) and to every row
// of this month. "fresh" runs start from a newly loaded app (the page chunk in the browser cache,
// the query cache empty: main currency, defaults check, categories, accounts, ten years of rates,
// the month's transactions and the due payments are read); "cached" runs navigate back while the
// reads are still fresh. Goal ≤ 150 ms to the first screen.
// Usage: scripts/with-keyring.sh node bench/finance/page-render.mjs [RUNS]
import { summarise } from "../client/stats.mjs";
import { loadSettled, NEUTRAL_PAGE } from "../client/settled.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);

// A fresh load of "/" opens the goals page, whose reads over 2,000 goals (and its progress log
// write) share the host's one connection; the clock starts only once the page has settled.
async function settle(page) {
  await page.waitForLoadState("networkidle");
  await page.waitForTimeout(1000);
}

// Resolves with the times to the first screen (its first rows drawn) and to every row of the
// month, both stopped at the frame after the rows are in the document.
async function timeNavigation(page, firstScreen, expected) {
  return page.evaluate(
    ([first, count]) =>
      new Promise((resolve) => {
        const link = document.querySelector('nav[aria-label] a[href="/finance"]');
        const start = performance.now();
        let firstAt = null;
        const check = () => {
          const drawn = document.querySelectorAll('[data-testid="finance-tx"]').length;
          if (firstAt === null && drawn >= first) {
            firstAt = 0;
            requestAnimationFrame(() => (firstAt = performance.now() - start));
          }
          if (drawn >= count) {
            observer.disconnect();
            requestAnimationFrame(() => resolve({ first: firstAt || performance.now() - start, all: performance.now() - start }));
          }
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true });
        link.click();
      }),
    [firstScreen, expected],
  );
}

const app = await openAppWithLife("bench-finance-page");
try {
  const { page, life } = app;
  const month = life.today.slice(0, 7);
  const shown = life.tables.fin_transactions.filter(
    (tx) => tx.deleted_at === null && tx.date.startsWith(month),
  ).length;
  const nav = page.locator("nav[aria-label]");
  await nav.locator('a[href="/finance"]').waitFor();
  await settle(page);
  // The rows drawn in the first frame (the page draws the rest of the month just after).
  const firstScreen = Math.min(40, shown);
  await timeNavigation(page, firstScreen, shown); // loads the page chunk
  const samples = { fresh: [], cached: [], freshAll: [], cachedAll: [] };
  for (let i = 0; i < runs; i += 1) {
    await loadSettled(page, app.host.origin);
    await settle(page);
    const fresh = await timeNavigation(page, firstScreen, shown);
    samples.fresh.push(fresh.first);
    samples.freshAll.push(fresh.all);
    await nav.locator(`a[href="${NEUTRAL_PAGE}"]`).click();
    await page.waitForFunction((path) => location.pathname === path, NEUTRAL_PAGE);
    await settle(page);
    const cached = await timeNavigation(page, firstScreen, shown);
    samples.cached.push(cached.first);
    samples.cachedAll.push(cached.all);
  }
  console.log(`finance page, ${shown} transactions this month of ${life.tables.fin_transactions.length}, ${runs} runs after a warm-up (ms from the click):`);
  console.log(`  first screen, fresh    ${summarise(samples.fresh)}`);
  console.log(`  first screen, cached   ${summarise(samples.cached)}`);
  console.log(`  every row, fresh       ${summarise(samples.freshAll)}`);
  console.log(`  every row, cached      ${summarise(samples.cachedAll)}`);
} finally {
  await app.close();
}
