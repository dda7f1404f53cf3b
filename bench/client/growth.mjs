#!/usr/bin/env node
// How the first screens grow with the length of a life: the page benchmarks run over the life
// cut to 1, 3 and 10 years (DOVRIK_BENCH_YEARS; the same present, only the history behind it
// grows), and each figure is set against the one-year one. Today's fresh first screen and the
// bytes its reads answer are held to ≤ 1.2× (reads) and ≤ 1.1× (time) of one year.
// Usage: scripts/with-keyring.sh node bench/client/growth.mjs [RUNS] [PAGE...]
//   PAGE: today (default), goals, tasks, habits, finance, business, calendar, companion
import { spawn } from "node:child_process";
import { loadavg } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const runs = process.argv[2] ?? "10";
const pages = process.argv.slice(3);
const scripts = {
  today: "../today/page-render.mjs",
  goals: "../goals/page-render.mjs",
  tasks: "../tasks/page-render.mjs",
  habits: "../habits/page-render.mjs",
  finance: "../finance/page-render.mjs",
  business: "../business/page-render.mjs",
  calendar: "../calendar/page-render.mjs",
  companion: "../companion/page.mjs",
};

function run(script, years) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [join(here, script), runs], {
      env: { ...process.env, DOVRIK_BENCH_YEARS: String(years) },
      stdio: ["ignore", "pipe", "inherit"],
    });
    let out = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.on("error", reject);
    child.on("exit", (code) => (code === 0 ? resolve(out) : reject(new Error(`${script} exited ${code}`))));
  });
}

/** Every "label  p50 N" line of a benchmark's output, as label → p50. */
function medians(out) {
  const found = new Map();
  for (const line of out.split("\n")) {
    const match = /^\s+(.*?)\s+p50\s+(\d+)/.exec(line);
    if (match) found.set(match[1], Number(match[2]));
  }
  return found;
}

for (const page of pages.length > 0 ? pages : ["today"]) {
  const byYears = new Map();
  for (const years of [1, 3, 10]) byYears.set(years, medians(await run(scripts[page], years)));
  console.log(`${page}: p50 by length of life (ratio to one year)`);
  for (const [label, base] of byYears.get(1)) {
    const cells = [1, 3, 10].map((years) => {
      const value = byYears.get(years).get(label);
      return `${String(value).padStart(6)} (${base > 0 ? (value / base).toFixed(2) : "—"})`;
    });
    console.log(`  ${label.padEnd(38)} ${cells.join("  ")}`);
  }
}
console.log(`machine load ${loadavg()[0].toFixed(1)}`);
