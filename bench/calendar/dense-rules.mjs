#!/usr/bin/env node
// Expanding one week of series that begin in 1970 with rules dense enough, or counts long
// enough, that a walk from their start would take minutes: secondly, minutely and hourly rules,
// a daily rule with every hour and minute, each also with COUNT=1000000000, in UTC and in zones
// with daylight saving. Every rule is expanded over 200 random weeks between 1970 and 2030, in
// the page's own code (bundled with esbuild, run in Node). Goal: every week of every rule ≤ 10 ms.
// Usage: node bench/calendar/dense-rules.mjs [WEEKS]
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const weeks = Number(process.argv[2] ?? 200);
const clientDir = fileURLToPath(new URL("../../client/", import.meta.url));
const esbuild = createRequire(`${clientDir}package.json`)("esbuild");
const aliasFolders = JSON.parse(
  readFileSync(`${clientDir}build/alias-folders.json`, "utf8"),
);

const bundle = await esbuild.build({
  stdin: {
    contents:
      'export { expandEvent } from "@planning/calendar/expansion";\n' +
      'export { testEvent } from "@planning/calendar/testEvents";',
    resolveDir: clientDir,
  },
  bundle: true,
  format: "esm",
  platform: "node",
  target: "node20",
  write: false,
  alias: Object.fromEntries(
    aliasFolders.map((f) => [`@${f}`, `${clientDir}${f}`]),
  ),
});
const { expandEvent, testEvent } = await import(
  `data:text/javascript;base64,${Buffer.from(bundle.outputFiles[0].text).toString("base64")}`
);

const all = (n) => Array.from({ length: n }, (_, i) => i).join(",");
const rules = [
  "FREQ=SECONDLY",
  "FREQ=SECONDLY;COUNT=1000000000",
  "FREQ=MINUTELY",
  "FREQ=MINUTELY;COUNT=1000000000",
  "FREQ=HOURLY",
  "FREQ=HOURLY;COUNT=1000000000",
  "FREQ=HOURLY;BYHOUR=9,17;COUNT=1000000000",
  `FREQ=DAILY;BYHOUR=${all(24)};BYMINUTE=${all(60)}`,
  `FREQ=DAILY;BYHOUR=${all(24)};BYMINUTE=${all(60)};COUNT=1000000000`,
  "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30",
  "FREQ=HOURLY;BYHOUR=9,17;COUNT=41200",
  "FREQ=MINUTELY;INTERVAL=14;BYMINUTE=1",
  // A COUNT that only a walk can place (given up after a bounded walk).
  "FREQ=DAILY;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYHOUR=9,17;COUNT=41200",
];
const zones = ["UTC", "Europe/Berlin", "Asia/Kathmandu"];

// A fixed sequence of weeks, the same on every run.
let seed = 1;
const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
const from = Date.parse("1970-01-05T00:00:00Z");
const to = Date.parse("2030-01-01T00:00:00Z");
const windows = Array.from({ length: weeks }, () => {
  const start =
    from + Math.floor(random() * ((to - from) / 86_400_000)) * 86_400_000;
  return {
    start: new Date(start).toISOString(),
    end: new Date(start + 7 * 86_400_000).toISOString(),
  };
});

const quiet = console.warn;
console.warn = () => {};
console.log(
  `one week of a series begun in 1970, ${weeks} random weeks per rule and zone (ms):`,
);
let worst = 0;
for (const rule of rules) {
  const samples = [];
  for (const zone of zones) {
    const event = testEvent({
      start_utc: "1970-01-01T00:00:00.000Z",
      tz: zone,
      rrule: rule,
    });
    expandEvent(event, windows[0]); // warm-up
    for (const window of windows) {
      const t0 = performance.now();
      expandEvent(event, window);
      samples.push(performance.now() - t0);
    }
  }
  const max = Math.max(...samples);
  worst = Math.max(worst, max);
  const f = (x) => x.toFixed(2).padStart(7);
  const sorted = samples.sort((a, b) => a - b);
  const p99 =
    sorted[Math.min(sorted.length - 1, Math.ceil(0.99 * sorted.length) - 1)];
  console.log(
    `  ${rule.slice(0, 52).padEnd(52)} p50 ${f(sorted[sorted.length >> 1])}  p99 ${f(p99)}  max ${f(max)}`,
  );
}
console.warn = quiet;
console.log(
  `  worst week                                       ${worst.toFixed(2)} ms (goal ≤ 10)`,
);
