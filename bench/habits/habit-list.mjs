#!/usr/bin/env node
// The habit list in browser mode over the ten-year life (bench/dataset: 20 everyday habits with
// ten years of ticks, the goals' habits archived for the run) in a real SQLCipher file, read by
// the real repository in Chromium over the host's HTTP bridge: from the start of the list's
// queries to streaks, rates and every year grid computed (the grids' cells as data; drawing
// them is page-render.mjs's part).
// Goal ≤ 50 ms. Usage: scripts/with-keyring.sh node bench/habits/habit-list.mjs [RUNS]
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
  entryPoints: [fileURLToPath(new URL("./habitListProbe.ts", import.meta.url))],
  bundle: true,
  format: "iife",
  target: "es2022",
  write: false,
  alias: Object.fromEntries(aliasFolders.map((f) => [`@${f}`, `${clientDir}${f}`])),
});

const app = await openAppWithLife("bench-habit-list");
try {
  const { page, host, life } = app;
  await host.bridge("db_execute", {
    sql: "UPDATE habits SET archived = 1 WHERE goal_id IS NOT NULL AND archived = 0",
    params: [],
  });
  await page.evaluate(probe.outputFiles[0].text);
  const samples = { readsAndStats: [], stats: [], grid: [], total: [] };
  let shape;
  await page.evaluate((today) => window.__habitListBench(today), life.today); // warm-up
  for (let i = 0; i < runs; i += 1) {
    const result = await page.evaluate((today) => window.__habitListBench(today), life.today);
    shape = result;
    for (const key of Object.keys(samples)) samples[key].push(result[key]);
  }
  console.log(
    `habit list, ${shape.habits} habits, ${shape.ticks} ticks in the loaded 371 days (${life.tables.habit_checks.length} in the file), ${shape.cells} grid cells, ${runs} runs after a warm-up (ms):`,
  );
  console.log(`  reads + statistics       ${summarise(samples.readsAndStats)}`);
  console.log(`  of which statistics      ${summarise(samples.stats)}`);
  console.log(`  year grids               ${summarise(samples.grid)}`);
  console.log(`  total                    ${summarise(samples.total)}`);
} finally {
  await app.close();
}
