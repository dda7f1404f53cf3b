#!/usr/bin/env node
// One reminder pass over the ten-year life (bench/dataset: 5,000 single events and 200 series)
// in browser mode: the candidate query for the next day over the real bridge, expansion of
// every series over that day, and the due test. Goal ≤ 10 ms.
// Usage: scripts/with-keyring.sh node bench/calendar/reminder-scan.mjs [RUNS]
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
  entryPoints: [fileURLToPath(new URL("./reminderScanProbe.ts", import.meta.url))],
  bundle: true,
  format: "iife",
  target: "es2022",
  write: false,
  alias: Object.fromEntries(aliasFolders.map((f) => [`@${f}`, `${clientDir}${f}`])),
});

const app = await openAppWithLife("bench-calendar-reminders");
try {
  const { page, counts } = app;
  // The freshly loaded Today page reads over the same connection; the pass is timed once it has
  // settled, as the reminder service runs on an open application.
  await page.waitForLoadState("networkidle");
  await page.waitForTimeout(1000);
  await page.evaluate(probe.outputFiles[0].text);
  const samples = { read: [], scan: [], total: [] };
  let seen = 0;
  await page.evaluate(() => window.__calendarReminderBench()); // warm-up
  for (let i = 0; i < runs; i += 1) {
    const result = await page.evaluate(() => window.__calendarReminderBench());
    seen = result.occurrences;
    for (const key of Object.keys(samples)) samples[key].push(result[key]);
  }
  console.log(
    `reminder pass, ${counts.calendar_events.live} events (${seen} occurrences in the next day), ${runs} runs after a warm-up (ms):`,
  );
  console.log(`  candidates + expansion   ${summarise(samples.read)}`);
  console.log(`  due test                 ${summarise(samples.scan)}`);
  console.log(`  total                    ${summarise(samples.total)}`);
} finally {
  await app.close();
}
