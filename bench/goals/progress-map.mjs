#!/usr/bin/env node
// The goals progress map in browser mode: 2,000 goals, 20,000 values and 5,000 milestones in a
// real SQLCipher file, read by the real repository in Chromium over the host's HTTP bridge.
// Measures from the start of the goal list query to the finished map. Goal ≤ 50 ms.
// Usage: scripts/with-keyring.sh node bench/goals/progress-map.mjs [RUNS]
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { openBrowser } from "../../e2e/support/browser.mjs";
import { startHost, testSession } from "../../e2e/support/host.mjs";
import { summarise } from "../client/stats.mjs";
import { goalsFixture, seed } from "./seed.mjs";

const runs = Number(process.argv[2] ?? 30);
const clientDir = fileURLToPath(new URL("../../client/", import.meta.url));
const esbuild = createRequire(`${clientDir}package.json`)("esbuild");

const folders = [
  "app",
  "data",
  "shell",
  "planning",
  "health",
  "finance",
  "journals",
  "business",
  "cloud",
];
const probe = await esbuild.build({
  entryPoints: [
    fileURLToPath(new URL("./progressMapProbe.ts", import.meta.url)),
  ],
  bundle: true,
  format: "iife",
  target: "es2022",
  write: false,
  alias: Object.fromEntries(folders.map((f) => [`@${f}`, `${clientDir}${f}`])),
});

const host = await startHost();
const browser = await openBrowser();
try {
  await host.bridge("session_set", { session: testSession("bench-goals") });
  const page = browser.page;
  await page.goto(host.url);
  await page.locator("nav[aria-label]").waitFor();
  await seed(
    host.bridge,
    goalsFixture({ goals: 2000, values: 20000, milestones: 5000 }),
  );
  await page.evaluate(probe.outputFiles[0].text);

  // Chromium asks for Brotli, which the browser-mode server then applies to every answer; the
  // second pass asks for gzip to show what the reads and the map cost without that.
  for (const encoding of ["browser default", "gzip"]) {
    if (encoding === "gzip")
      await browser.context.setExtraHTTPHeaders({ "accept-encoding": "gzip" });
    const samples = { list: [], map: [], total: [] };
    await page.evaluate(() => window.__goalsProgressBench()); // warm-up
    for (let i = 0; i < runs; i += 1) {
      const result = await page.evaluate(() => window.__goalsProgressBench());
      if (result.goals !== 2000)
        throw new Error(`expected 2000 goals, got ${result.goals}`);
      for (const key of Object.keys(samples)) samples[key].push(result[key]);
    }
    console.log(
      `progress map, 2,000 goals / 20,000 values / 5,000 milestones, ${runs} runs, ${encoding} (ms):`,
    );
    console.log(`  goal list query          ${summarise(samples.list)}`);
    console.log(`  bulk reads + map         ${summarise(samples.map)}`);
    console.log(`  total                    ${summarise(samples.total)}`);
  }
} finally {
  await browser.close();
  await host.stop();
}
