#!/usr/bin/env node
// The business page over the ten-year life (bench/dataset: 3 businesses, 1,800 monthly records)
// in browser mode: time from the click on the sidebar link to the Month tab's first screen (the
// four cards with their changes and this month's entries of the first business). "fresh" runs
// start from a newly loaded app (the page chunk in the browser cache, the query cache empty);
// "cached" runs navigate back while the reads are still fresh. No stated goal; reported beside
// the combined view's.
// Usage: scripts/with-keyring.sh node bench/business/page-render.mjs [RUNS]
import { summarise } from "../client/stats.mjs";
import { loadSettled, NEUTRAL_PAGE } from "../client/settled.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);

// A fresh load of "/" opens the goals page, whose reads share the host's one connection; the
// clock starts only once the page has settled.
async function settle(page) {
  await page.waitForLoadState("networkidle");
  await page.waitForTimeout(1000);
}

async function timeNavigation(page, entries) {
  return page.evaluate(
    (count) =>
      new Promise((resolve) => {
        const link = document.querySelector(
          'nav[aria-label] a[href="/business"]',
        );
        const start = performance.now();
        const check = () => {
          const cards = document.querySelectorAll(
            '[data-testid^="business-"] strong',
          ).length;
          const drawn = document.querySelectorAll(
            "[data-business-record]",
          ).length;
          if (cards >= 4 && drawn >= count) {
            observer.disconnect();
            requestAnimationFrame(() => resolve(performance.now() - start));
          }
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true });
        link.click();
      }),
    entries,
  );
}

const app = await openAppWithLife("bench-business-page");
try {
  const { page, life } = app;
  const month = life.today.slice(0, 7);
  const first = life.tables.businesses[0].id;
  const entries = life.tables.business_records.filter(
    (record) => record.business_id === first && record.month === month,
  ).length;
  const nav = page.locator("nav[aria-label]");
  await nav.locator('a[href="/business"]').waitFor();
  await settle(page);
  await timeNavigation(page, entries); // loads the page chunk
  const samples = { fresh: [], cached: [] };
  for (let i = 0; i < runs; i += 1) {
    await loadSettled(page, app.host.origin);
    await settle(page);
    samples.fresh.push(await timeNavigation(page, entries));
    await nav.locator(`a[href="${NEUTRAL_PAGE}"]`).click();
    await page.waitForFunction((path) => location.pathname === path, NEUTRAL_PAGE);
    await settle(page);
    samples.cached.push(await timeNavigation(page, entries));
  }
  console.log(
    `business page, Month tab with ${entries} entries, ${runs} runs after a warm-up (ms from the click):`,
  );
  console.log(`  first screen, fresh    ${summarise(samples.fresh)}`);
  console.log(`  first screen, cached   ${summarise(samples.cached)}`);
} finally {
  await app.close();
}
