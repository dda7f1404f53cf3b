#!/usr/bin/env node
// The health domain over the ten-year life (bench/dataset: 50,000 food entries, 3,650
// weighings, about 5,500 workouts, 500 own products beside the 161 built-in ones) in a real
// SQLCipher file, through the real repository in Chromium over the host's HTTP bridge:
// - product search per keystroke, from the input to the list's data (goal ≤ 10 ms);
// - the three chart reads from the queries' start (goal ≤ 50 ms each);
// - the Day view: the click on the sidebar link to the meal cards and totals on screen, and its
//   data alone (goal ≤ 150 ms);
// - the food-name matcher per phrase over the whole catalogue (goal ≤ 0.2 ms).
// Usage: scripts/with-keyring.sh node bench/health/health.mjs [RUNS]
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);
const clientDir = fileURLToPath(new URL("../../client/", import.meta.url));
const esbuild = createRequire(`${clientDir}package.json`)("esbuild");
const aliasFolders = JSON.parse(readFileSync(`${clientDir}build/alias-folders.json`, "utf8"));

const probe = await esbuild.build({
  entryPoints: [fileURLToPath(new URL("./healthProbe.ts", import.meta.url))],
  bundle: true,
  format: "iife",
  target: "es2022",
  write: false,
  alias: Object.fromEntries(aliasFolders.map((f) => [`@${f}`, `${clientDir}${f}`])),
});

const WORDS = ["гречка", "курица", "творог", "домашний", "суп", "яблоко"];
const GERMAN = ["buchweizen", "hähnchen", "apfel", "haferbrei"];
const PHRASES = [
  "гречка варёная 200 г",
  "глазунья из двух яиц",
  "кофе американо",
  "апельсиновый сок свежий",
  "банан спелый",
  "творог 5% 150 г",
  "тарелка борща",
  "2 куска хлеба",
];

// Clicks the sidebar link and stops when the four meal cards and the day's totals are shown.
async function timeNavigation(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const link = document.querySelector('nav[aria-label] a[href="/health"]');
        const start = performance.now();
        const check = () => {
          if (
            document.querySelectorAll("[data-meal]").length === 4 &&
            document.querySelector('[data-testid="health-eaten"]')
          ) {
            observer.disconnect();
            requestAnimationFrame(() => resolve(performance.now() - start));
          }
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true });
        // A click lost to the start-up's own navigation would otherwise wait for ever.
        setTimeout(() => {
          observer.disconnect();
          resolve(Number.NaN);
        }, 10_000);
        link.click();
      }),
  );
}

/** Navigation samples that completed; lost clicks are counted, not measured. */
function completed(samples, label) {
  const done = samples.filter((ms) => Number.isFinite(ms));
  if (done.length < samples.length) console.log(`  (${label}: ${samples.length - done.length} clicks lost)`);
  return done;
}

const app = await openAppWithLife("bench-health");
try {
  const { page, life, counts } = app;
  const today = life.today;
  const volume = `${counts.health_food.live} food / ${counts.health_weight.live} weighings / ${counts.health_activity.live} workouts / ${counts.health_products.live} own products`;
  console.log(`health, ${volume}, ${runs} runs after a warm-up (ms):`);

  const nav = page.locator("nav[aria-label]");
  await nav.locator('a[href="/health"]').waitFor();
  await timeNavigation(page); // loads the page's chunk
  const fresh = [];
  const cached = [];
  for (let i = 0; i < runs; i += 1) {
    await page.goto(`${app.host.origin}/`);
    await nav.locator('a[href="/health"]').waitFor();
    fresh.push(await timeNavigation(page));
    await nav.locator('a[href="/"]').click();
    await page.waitForFunction(() => location.pathname === "/");
    cached.push(await timeNavigation(page));
  }
  console.log(`  day view, click to first screen, fresh   ${summarise(completed(fresh, "fresh"))}`);
  console.log(`  day view, click to first screen, cached  ${summarise(completed(cached, "cached"))}`);

  await page.evaluate(probe.outputFiles[0].text);
  const dayData = [];
  const searchRu = [];
  const searchDe = [];
  const chartTimes = { weight: [], kcal: [], distance: [] };
  let sizes = null;
  await page.evaluate(([w, g]) => window.__healthBench.search(w, g), [WORDS, GERMAN]);
  for (let i = 0; i < runs; i += 1) {
    dayData.push((await page.evaluate((d) => window.__healthBench.day(d), today)).ms);
    const s = await page.evaluate(([w, g]) => window.__healthBench.search(w, g), [WORDS, GERMAN]);
    searchRu.push(...s.russian);
    searchDe.push(...s.german);
    const c = await page.evaluate((d) => window.__healthBench.charts(d), today);
    chartTimes.weight.push(c.weightMs);
    chartTimes.kcal.push(c.kcalMs);
    chartTimes.distance.push(c.distanceMs);
    sizes = c.sizes;
  }
  console.log(`  day view data (one date)                 ${summarise(dayData)}`);
  console.log(`  search per keystroke, Russian (SQL)      ${summarise(searchRu)}`);
  console.log(`  search per keystroke, German (in memory) ${summarise(searchDe)}`);
  console.log(`  weight chart (${sizes[0]} weighings)         ${summarise(chartTimes.weight)}`);
  console.log(`  calorie chart (${sizes[1]} days)             ${summarise(chartTimes.kcal)}`);
  console.log(`  distance chart (${sizes[2]} weeks)           ${summarise(chartTimes.distance)}`);
  const m = await page.evaluate((p) => window.__healthBench.matcher(p, 2000), PHRASES);
  console.log(`  food-name matcher per phrase             ${m.perPhraseMs.toFixed(4)} ms (${PHRASES.length} phrases × 2000)`);
} finally {
  await app.close();
}
