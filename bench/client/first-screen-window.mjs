#!/usr/bin/env node
// Time from the start of navigation to the first screen in the real window (WebKitGTK under
// an X server), with a stored session and the ten-year life (bench/dataset) in the database:
// when the gate frame and when the layout first exist.
// Goal ≤ 400 ms.
// Usage: xvfb-run -a -s "-screen 0 1280x1024x24" scripts/with-keyring.sh \
//          node bench/client/first-screen-window.mjs [RUNS]
import { windowProbe } from "../../e2e/support/window.mjs";
import { startHostWithLife } from "../dataset/app.mjs";
import { summarise } from "./stats.mjs";

const runs = Number(process.argv[2] ?? 10);
const host = await startHostWithLife("bench-window");
try {
  const samples = { gate: [], ready: [], layout: [] };
  // The first start (cold caches) is not counted.
  await windowProbe("screen:nav[aria-label]", { dataHome: host.dataHome });
  for (let i = 0; i < runs; i += 1) {
    const gate = await windowProbe("screen:[data-start-status]", { dataHome: host.dataHome });
    samples.gate.push(gate.found_ms);
    const layout = await windowProbe("screen:nav[aria-label]", { dataHome: host.dataHome });
    samples.layout.push(layout.found_ms);
    const ready = layout.marks?.find(([name]) => name === "dovrik:start:ready");
    if (ready) samples.ready.push(ready[1]);
  }
  console.log(`real window, ${runs} starts each after a warm-up (ms from navigation start):`);
  console.log(`  gate frame in the DOM     ${summarise(samples.gate)}`);
  console.log(`  database open ("ready")   ${summarise(samples.ready)}`);
  console.log(`  application layout        ${summarise(samples.layout)}`);
} finally {
  await host.stop();
}
