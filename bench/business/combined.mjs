#!/usr/bin/env node
// The business figures over the ten-year life (bench/dataset: 3 businesses in RUB, EUR and USD,
// 1,800 monthly records, ten years of weekday rates) in a real SQLCipher file, read by the real
// repositories in Chromium over the host's HTTP bridge and computed as the page does.
// 1. Combined view in the main currency, from the start of its queries to the finished cards,
//    table and 12-month series: goal ≤ 50 ms. The reads are the businesses, the records of the
//    twelve months and the rates those months need; "first" is the first call of the page
//    (cold caches), the runs follow it.
// 2. One business's Month and Trends figures from the start of its query (no stated goal).
// Usage: scripts/with-keyring.sh node bench/business/combined.mjs [RUNS]
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);
const clientDir = fileURLToPath(new URL("../../client/", import.meta.url));
const esbuild = createRequire(`${clientDir}package.json`)("esbuild");
const aliasFolders = JSON.parse(
  readFileSync(`${clientDir}build/alias-folders.json`, "utf8"),
);

const probe = await esbuild.build({
  entryPoints: [fileURLToPath(new URL("./businessProbe.ts", import.meta.url))],
  bundle: true,
  format: "iife",
  target: "es2022",
  write: false,
  alias: Object.fromEntries(
    aliasFolders.map((f) => [`@${f}`, `${clientDir}${f}`]),
  ),
});

const app = await openAppWithLife("bench-business");
try {
  const { page, life } = app;
  await page.evaluate(probe.outputFiles[0].text);
  const month = life.today.slice(0, 7);
  for (const main of ["RUB", "USD"]) {
    const first = await page.evaluate(
      ([m, c]) => window.__businessBench.combined(m, c),
      [month, main],
    );
    const samples = { reads: [], compute: [], total: [] };
    let last;
    for (let i = 0; i < runs; i += 1) {
      last = await page.evaluate(
        ([m, c]) => window.__businessBench.combined(m, c),
        [month, main],
      );
      for (const key of Object.keys(samples)) samples[key].push(last[key]);
    }
    console.log(
      `combined view, ${last.records} records of 3 businesses, main ${main}, ${runs} runs (ms from the queries' start):`,
    );
    console.log(
      `  first call (cold)        total ${first.total.toFixed(1)} (reads ${first.reads.toFixed(1)})`,
    );
    console.log(`  reads                    ${summarise(samples.reads)}`);
    console.log(`  compute                  ${summarise(samples.compute)}`);
    console.log(`  total                    ${summarise(samples.total)}`);
    if (last.missing > 0)
      console.log(
        `  (${last.missing} records of the 12 months without a rate)`,
      );
  }
  const one = { reads: [], compute: [], total: [] };
  let shape;
  await page.evaluate((m) => window.__businessBench.oneBusiness(m), month);
  for (let i = 0; i < runs; i += 1) {
    shape = await page.evaluate(
      (m) => window.__businessBench.oneBusiness(m),
      month,
    );
    for (const key of Object.keys(one)) one[key].push(shape[key]);
  }
  console.log(
    `one business, ${shape.records} records, Month + Trends figures, ${runs} runs after a warm-up (ms):`,
  );
  console.log(`  reads                    ${summarise(one.reads)}`);
  console.log(`  compute                  ${summarise(one.compute)}`);
  console.log(`  total                    ${summarise(one.total)}`);
} finally {
  await app.close();
}
