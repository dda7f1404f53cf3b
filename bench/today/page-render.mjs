#!/usr/bin/env node
// The Today page over the ten-year life (bench/dataset; DOVRIK_BENCH_YEARS for a shorter one) in
// browser mode: time from the click on the sidebar link to the frame after every Today card
// holds its data. "fresh" runs start from a settled app, newly loaded on a page that reads none
// of Today's data (bench/client/settled.mjs), so every read of the page is made; "cached" runs
// come back from there while the reads are still fresh. For the fresh runs also the host
// requests made for the page (their span and number) and the bytes they answered.
// Goals: a fresh first screen ≤ 150 ms p50 on a quiet machine; its reads ≤ 150 KB.
// Usage: scripts/with-keyring.sh node bench/today/page-render.mjs [RUNS]
import { availableParallelism, loadavg } from "node:os";
import { loadSettled, NEUTRAL_PAGE, timeClickTo } from "../client/settled.mjs";
import { summarise } from "../client/stats.mjs";
import { benchYears, openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);

/** Every Today card present (six carry the mark) and none still loading. */
export const todayDrawn =
  "main:has([data-today-widget]:nth-of-type(6)):not(:has([data-today-widget][data-loading]))";

const app = await openAppWithLife("bench-today-page");
try {
  const { page, host } = app;
  // Loads the page's code once.
  await loadSettled(page, host.origin);
  await timeClickTo(page, "/", todayDrawn);
  const samples = { fresh: [], cached: [], span: [], count: [], kb: [] };
  for (let i = 0; i < runs; i += 1) {
    await loadSettled(page, host.origin);
    const fresh = await timeClickTo(page, "/", todayDrawn);
    samples.fresh.push(fresh.elapsed);
    samples.span.push(fresh.span);
    samples.count.push(fresh.count);
    samples.kb.push(fresh.bytes / 1024);
    await page.locator(`nav[aria-label] a[href="${NEUTRAL_PAGE}"]`).click();
    await page.waitForFunction((path) => location.pathname === path, NEUTRAL_PAGE);
    samples.cached.push((await timeClickTo(page, "/", todayDrawn)).elapsed);
  }
  console.log(`today page, ${benchYears()}-year life, ${runs} runs after a warm-up (ms from the click):`);
  console.log(`  every card drawn, fresh reads        ${summarise(samples.fresh)}`);
  console.log(`  every card drawn, reads still fresh  ${summarise(samples.cached)}`);
  console.log(`  host requests of a fresh arrival     ${summarise(samples.span)}`);
  console.log(`  number of host requests              ${summarise(samples.count)}`);
  console.log(`  KB answered until drawn              ${summarise(samples.kb)}`);
  console.log(`  machine load ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores`);
} finally {
  await app.close();
}
