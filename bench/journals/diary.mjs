#!/usr/bin/env node
// The Companion page's diary over the ten-year life (bench/dataset: 3,650 diary entries, the
// workouts of health) in browser mode with a real SQLCipher file.
// 1. First screen: from the click on the sidebar link to the mood chart's points and the mood
//    links on screen; "fresh" from a newly loaded app, "cached" when navigating back. Goal ≤ 150 ms.
// 2. Observations: from the start of the two queries to the finished mood links, by the real
//    repository and rule in Chromium over the host's HTTP bridge. Goal ≤ 30 ms.
// Usage: scripts/with-keyring.sh node bench/journals/diary.mjs [RUNS]
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";
import { loadJournalsProbe } from "./probe.mjs";

const runs = Number(process.argv[2] ?? 20);

async function timeDiaryScreen(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const link = document.querySelector('nav[aria-label] a[href="/support"]');
        const start = performance.now();
                const check = () => {
          const points = document.querySelectorAll('svg[role="img"] circle').length;
          const links = document.querySelector("[data-mood-links]");
          if (points > 1 && links && (links.getAttribute("data-mood-links") !== "0" || links.tagName === "P")) {
            observer.disconnect();
            const seen = performance.now() - start;
            requestAnimationFrame(() => resolve({ heading: seen, full: performance.now() - start }));
          }
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true, attributes: true });
        link.click();
      }),
  );
}

const app = await openAppWithLife("bench-journals-diary");
try {
  const { page, life } = app;
  // The diary shows once the page's warning is acknowledged.
  await app.host.bridge("db_execute", {
    sql: "INSERT OR REPLACE INTO settings (key, value) VALUES ('support.warning_ack', 'true')",
    params: [],
  });
  const nav = page.locator("nav[aria-label]");
  await nav.waitFor();
  await timeDiaryScreen(page); // loads the page's chunk
  const samples = { fresh: [], freshHeading: [], cached: [], cachedHeading: [] };
  for (let i = 0; i < runs; i += 1) {
    await page.goto(`${app.host.origin}/`);
    await nav.waitFor();
    const fresh = await timeDiaryScreen(page);
    samples.fresh.push(fresh.full);
    samples.freshHeading.push(fresh.heading);
    await nav.locator('a[href="/"]').click();
    await page.waitForFunction(() => location.pathname === "/");
    const cached = await timeDiaryScreen(page);
    samples.cached.push(cached.full);
    samples.cachedHeading.push(cached.heading);
  }
  console.log(`companion diary, ${life.tables.diary_entries.length} entries, ${runs} runs after a warm-up (ms from the click):`);
  console.log(`  fresh app, in the DOM    ${summarise(samples.freshHeading)}`);
  console.log(`  fresh app, chart + links ${summarise(samples.fresh)}`);
  console.log(`  cached, in the DOM       ${summarise(samples.cachedHeading)}`);
  console.log(`  cached, chart + links    ${summarise(samples.cached)}`);

  await loadJournalsProbe(page);
  const obs = { reads: [], rule: [], total: [] };
  let last;
  await page.evaluate((today) => window.__journalsBench.observations(today), life.today);
  for (let i = 0; i < runs; i += 1) {
    last = await page.evaluate((today) => window.__journalsBench.observations(today), life.today);
    for (const key of Object.keys(obs)) obs[key].push(last[key]);
  }
  console.log(`mood links over ${last.days} days (${last.links} found), ${runs} runs after a warm-up (ms from the queries' start):`);
  console.log(`  two queries              ${summarise(obs.reads)}`);
  console.log(`  rule                     ${summarise(obs.rule)}`);
  console.log(`  total                    ${summarise(obs.total)}`);
} finally {
  await app.close();
}
