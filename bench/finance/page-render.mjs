#!/usr/bin/env node
// The finance page over the ten-year life (bench/dataset) in browser mode: time from the click
// on the sidebar link to the Transactions tab's first screen (this month's rows listed). "fresh"
// runs start from a newly loaded app (the page chunk in the browser cache, the query cache
// empty: main currency, defaults check, categories, accounts, ten years of rates, the month's
// transactions and the due payments are read); "cached" runs navigate back while the reads are
// still fresh. Goal ≤ 150 ms. Usage: scripts/with-keyring.sh node bench/finance/page-render.mjs [RUNS]
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);

// A fresh load of "/" opens the goals page, whose reads over 2,000 goals (and its progress log
// write) share the host's one connection; the clock starts only once the page has settled.
async function settle(page) {
  await page.waitForLoadState("networkidle");
  await page.waitForTimeout(1000);
}

async function timeNavigation(page, expected) {
  return page.evaluate(
    (count) =>
      new Promise((resolve) => {
        const link = document.querySelector('nav[aria-label] a[href="/finance"]');
        const start = performance.now();
        const check = () => {
          if (document.querySelectorAll('[data-testid="finance-tx"]').length >= count) {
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
  await timeNavigation(page, shown); // loads the page chunk
  const samples = { fresh: [], cached: [] };
  for (let i = 0; i < runs; i += 1) {
    await page.goto(`${app.host.origin}/`);
    await nav.waitFor();
    await settle(page);
    samples.fresh.push(await timeNavigation(page, shown));
    await nav.locator('a[href="/"]').click();
    await page.waitForFunction(() => location.pathname !== "/finance");
    await settle(page);
    samples.cached.push(await timeNavigation(page, shown));
  }
  console.log(`finance page, ${shown} transactions this month of ${life.tables.fin_transactions.length}, ${runs} runs after a warm-up (ms from the click):`);
  console.log(`  fresh    ${summarise(samples.fresh)}`);
  console.log(`  cached   ${summarise(samples.cached)}`);
} finally {
  await app.close();
}
