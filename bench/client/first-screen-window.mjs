#!/usr/bin/env node
// Time from the start of navigation to the first screen in the real window (WebKitGTK under
// an X server), with a stored session and the ten-year life (bench/dataset) in the database:
// when the gate frame and when the layout first exist.
// Goal ≤ 400 ms.
// Usage: xvfb-run -a -s "-screen 0 1280x1024x24" scripts/with-keyring.sh \
//          node bench/client/first-screen-window.mjs [RUNS]
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { windowProbe } from "../../e2e/support/window.mjs";
import { startHostWithLife } from "../dataset/app.mjs";
import { summarise } from "./stats.mjs";

const runs = Number(process.argv[2] ?? 10);
const dataHome = await mkdtemp(join(tmpdir(), "dovrik-bench-window-"));
try {
  // One host per data folder: the browser-mode host writes the ten-year life and stops first.
  const host = await startHostWithLife("bench-window", { dataHome });
  await host.stop();
  const samples = { gate: [], ready: [], layout: [] };
  // The first start (cold caches, the day's backup) is not counted.
  await windowProbe("screen:nav[aria-label]", { dataHome });
  for (let i = 0; i < runs; i += 1) {
    const gate = await windowProbe("screen:[data-start-status]", { dataHome });
    samples.gate.push(gate.found_ms);
    const layout = await windowProbe("screen:nav[aria-label]", { dataHome });
    samples.layout.push(layout.found_ms);
    const ready = layout.marks?.find(([name]) => name === "dovrik:start:ready");
    if (ready) samples.ready.push(ready[1]);
  }
  console.log(`real window, ${runs} starts each after a warm-up (ms from navigation start):`);
  console.log(`  gate frame in the DOM     ${summarise(samples.gate)}`);
  console.log(`  database open ("ready")   ${summarise(samples.ready)}`);
  console.log(`  application layout        ${summarise(samples.layout)}`);
} finally {
  await rm(dataHome, { recursive: true, force: true });
}
