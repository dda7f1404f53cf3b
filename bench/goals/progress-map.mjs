#!/usr/bin/env node
// The goals progress map in browser mode over the ten-year life (bench/dataset: 2,000 goals,
// 20,000 values, 5,000 milestones and the habit ticks of habit goals) in a real SQLCipher file,
// read by the real repository in Chromium over the host's HTTP bridge.
// Measures from the start of the goal list query to the finished map. Goal ≤ 50 ms.
// Usage: scripts/with-keyring.sh node bench/goals/progress-map.mjs [RUNS]
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 30);
const clientDir = fileURLToPath(new URL("../../client/", import.meta.url));
const esbuild = createRequire(`${clientDir}package.json`)("esbuild");
const aliasFolders = JSON.parse(readFileSync(`${clientDir}build/alias-folders.json`, "utf8"));

const probe = await esbuild.build({
  entryPoints: [fileURLToPath(new URL("./progressMapProbe.ts", import.meta.url))],
  bundle: true,
  format: "iife",
  target: "es2022",
  write: false,
  alias: Object.fromEntries(aliasFolders.map((f) => [`@${f}`, `${clientDir}${f}`])),
});

const app = await openAppWithLife("bench-goals");
try {
  const { page, browser, counts } = app;
  const liveGoals = counts.goals.live;
  await page.evaluate(probe.outputFiles[0].text);
  const volume = `${liveGoals} goals / ${counts.goal_values.live} values / ${counts.goal_milestones.live} milestones / ${counts.habit_checks.rows} habit ticks`;

  // Chromium asks for Brotli, which the browser-mode server then applies to every answer; the
  // second pass asks for gzip to show what the reads and the map cost without that.
  for (const encoding of ["browser default", "gzip"]) {
    if (encoding === "gzip") await browser.context.setExtraHTTPHeaders({ "accept-encoding": "gzip" });
    const samples = { list: [], map: [], total: [] };
    await page.evaluate(() => window.__goalsProgressBench()); // warm-up
    for (let i = 0; i < runs; i += 1) {
      const result = await page.evaluate(() => window.__goalsProgressBench());
      if (result.goals !== liveGoals) throw new Error(`expected ${liveGoals} goals, got ${result.goals}`);
      for (const key of Object.keys(samples)) samples[key].push(result[key]);
    }
    console.log(`progress map, ${volume}, ${runs} runs after a warm-up, ${encoding} (ms):`);
    console.log(`  goal list query          ${summarise(samples.list)}`);
    console.log(`  bulk reads + map         ${summarise(samples.map)}`);
    console.log(`  total                    ${summarise(samples.total)}`);
  }
} finally {
  await app.close();
}
