#!/usr/bin/env node
// The finance Report and Trends reads in browser mode over the ten-year life (bench/dataset:
// 30,000 transactions in RUB, EUR and USD, ten years of weekday rates) in a real SQLCipher file,
// read by the real repository in Chromium over the host's HTTP bridge and aggregated as the tabs
// do, conversion at each transaction's own date included. Measures from the start of the
// queries: monthly report (this month and the one before) goal ≤ 50 ms, 12-month trend ≤ 100 ms.
// Also the rate table's load (once per page opening) and usdRate lookups (goal ≥ 1 million/s).
// Usage: scripts/with-keyring.sh node bench/finance/report.mjs [RUNS]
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
  entryPoints: [fileURLToPath(new URL("./financeProbe.ts", import.meta.url))],
  bundle: true,
  format: "iife",
  target: "es2022",
  write: false,
  alias: Object.fromEntries(aliasFolders.map((f) => [`@${f}`, `${clientDir}${f}`])),
});

const app = await openAppWithLife("bench-finance");
try {
  const { page, counts, life } = app;
  await page.evaluate(probe.outputFiles[0].text);
  const month = life.today.slice(0, 7);
  const volume = `${counts.fin_transactions.live} transactions, ${counts.fx_rates.rows} rates`;
  for (const main of ["RUB", "USD"]) {
    const samples = { rates: [], report: [], trend: [] };
    let shape;
    await page.evaluate(([m, c]) => window.__financeBench(m, c), [month, main]); // warm-up
    for (let i = 0; i < runs; i += 1) {
      shape = await page.evaluate(([m, c]) => window.__financeBench(m, c), [month, main]);
      for (const key of Object.keys(samples)) samples[key].push(shape[key]);
    }
    console.log(`finance reports, ${volume}, main ${main}, ${runs} runs after a warm-up (ms):`);
    console.log(`  rate table load (once per page)   ${summarise(samples.rates)}`);
    console.log(`  monthly report, ${shape.reportRows} rows       ${summarise(samples.report)}`);
    console.log(`  12-month trend, ${shape.trendRows} rows      ${summarise(samples.trend)}`);
  }
  const speeds = [];
  for (let i = 0; i < 5; i += 1) speeds.push((await page.evaluate(() => window.__usdRateBench(2_000_000))).perSecond);
  speeds.sort((a, b) => a - b);
  console.log(`usdRate: median ${(speeds[2] / 1e6).toFixed(1)} million lookups/s (5 runs of 2,000,000)`);
} finally {
  await app.close();
}
