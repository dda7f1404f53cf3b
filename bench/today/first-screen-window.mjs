#!/usr/bin/env node
// Process start to the Today page fully drawn in the real window (WebKitGTK under an X server),
// with a stored session and the ten-year life in the database.
// Goal ≤ 800 ms.
// Usage: xvfb-run -a -s "-screen 0 1280x1024x24" scripts/with-keyring.sh \
//          node bench/today/first-screen-window.mjs [RUNS]
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { windowProbe } from "../../e2e/support/window.mjs";
import { summarise } from "../client/stats.mjs";
import { startHostWithLife } from "../dataset/app.mjs";

const drawn =
  "main:has([data-today-widget]:nth-of-type(6)):not(:has([data-today-widget][data-loading]))";
const runs = Number(process.argv[2] ?? 10);
const dataHome = await mkdtemp(join(tmpdir(), "dovrik-bench-today-window-"));
try {
  const host = await startHostWithLife("bench-today-window", { dataHome });
  await host.stop();
  // The first start (cold caches, the day's backup) is not counted.
  await windowProbe(`screen:${drawn}`, { dataHome });
  const samples = [];
  for (let i = 0; i < runs; i += 1) {
    const probe = await windowProbe(`screen:${drawn}`, { dataHome });
    samples.push(probe.found_ms);
  }
  console.log(`real window, ${runs} starts after a warm-up (ms from navigation start):`);
  console.log(`  Today fully drawn   ${summarise(samples)}`);
} finally {
  await rm(dataHome, { recursive: true, force: true });
}
