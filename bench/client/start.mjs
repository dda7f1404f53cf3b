#!/usr/bin/env node
// The application's start side by side with its floor, an empty WebKitGTK window built like it
// (build/bench/bridge/empty_window), in rounds that alternate them (ABAB) so both see the same
// machine load; each round gives its own ratios, and the figures are the rounds' medians.
// Per round:
//   - process start to first paint: the application (ten-year life) and the empty window;
//   - process start to every Today card drawn, with the ten-year and the one-year life;
//   - idle memory (PSS of the window's processes: the UI, web and network processes), sampled
//     a few seconds after Today is drawn, and of the empty window after its first paint.
// Also the initial JavaScript (bench/client/bundle-size.mjs).
// Goals: first paint ≤ 1.15× the floor; Today drawn ≤ 800 ms at ten years and ≤ 1.1× one year;
// idle memory ≤ 1.4× the floor; initial JS ≤ 200 KB gzip.
// Usage: xvfb-run -a -s "-screen 0 1280x1024x24" scripts/with-keyring.sh \
//          node bench/client/start.mjs [ROUNDS]
import { spawn } from "node:child_process";
import { mkdtemp, readdir, readFile, rm } from "node:fs/promises";
import { availableParallelism, loadavg, tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { hostPath } from "../../e2e/support/host.mjs";
import { startHostWithLife } from "../dataset/app.mjs";
import { summarise } from "./stats.mjs";

const rounds = Number(process.argv[2] ?? 5);
const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const selfTest = process.env.DOVRIK_SELFTEST ?? join(dirname(hostPath), "dovrik-selftest");
const emptyWindow = process.env.DOVRIK_EMPTY_WINDOW ?? join(root, "build/bench/bridge/empty_window");
const todayDrawn =
  "main:has([data-today-widget]:nth-of-type(6)):not(:has([data-today-widget][data-loading]))";
const LINGER_S = 6;
const SAMPLE_AFTER_MS = 4000;

/** Proportional set size of a process and all its descendants, in MB. */
async function treePss(pid) {
  const children = new Map();
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // Gone meanwhile.
    }
  }
  let kb = 0;
  const queue = [pid];
  while (queue.length > 0) {
    const next = queue.shift();
    try {
      const rollup = await readFile(`/proc/${next}/smaps_rollup`, "utf8");
      kb += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // Gone meanwhile.
    }
    queue.push(...(children.get(next) ?? []));
  }
  return kb / 1024;
}

/**
 * Runs a program that prints JSON reports; answers the last report, the spawn time and, when
 * `memoryAt` is given, the tree's PSS that many ms after the first report.
 */
function runReporting(program, args, env, memoryAt) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const child = spawn(program, args, { env: { ...process.env, ...env } });
    let out = "";
    let memory = null;
    let sampling = null;
    const timer = setTimeout(() => child.kill("SIGKILL"), 120_000);
    child.stdout.on("data", (chunk) => {
      out += chunk;
      if (memoryAt !== undefined && sampling === null && out.includes("{")) {
        sampling = new Promise((done) =>
          setTimeout(async () => {
            memory = await treePss(child.pid);
            done();
          }, memoryAt),
        );
      }
    });
    child.on("error", reject);
    child.on("exit", async () => {
      clearTimeout(timer);
      await sampling;
      const line = out.trim().split("\n").filter((l) => l.startsWith("{")).at(0);
      if (!line) return reject(new Error(`${program} printed no report:\n${out}`));
      resolve({ report: JSON.parse(line), started, memory });
    });
  });
}

async function appTodayDrawn(dataHome) {
  const { report, started } = await runReporting(
    selfTest,
    ["--self-test", `screen:${todayDrawn}`],
    { XDG_DATA_HOME: dataHome },
  );
  if (!report.ok) throw new Error(`Today not drawn: ${JSON.stringify(report)}`);
  return { ms: report.time_origin_ms + report.found_ms - started };
}

async function appFirstPaint(dataHome) {
  const { report, started } = await runReporting(selfTest, ["--self-test", "first-paint"], {
    XDG_DATA_HOME: dataHome,
  });
  if (!report.ok) throw new Error(`no first paint: ${JSON.stringify(report)}`);
  return report.paint_epoch_ms - started;
}

async function emptyStart(home) {
  const { report, started, memory } = await runReporting(
    emptyWindow,
    [home, String(LINGER_S)],
    {},
    SAMPLE_AFTER_MS,
  );
  if (!report.ok) throw new Error(`empty window: ${JSON.stringify(report)}`);
  return { paint: report.paint_epoch_ms - started, memory };
}

/** The application's PSS a few seconds into a linger probe (the layout up, Today drawn). */
function appMemory(dataHome) {
  return new Promise((resolve, reject) => {
    const child = spawn(selfTest, ["--self-test", `linger:${LINGER_S}`], {
      env: { ...process.env, XDG_DATA_HOME: dataHome },
      stdio: "ignore",
    });
    let memory = null;
    const sample = setTimeout(async () => {
      memory = await treePss(child.pid);
    }, SAMPLE_AFTER_MS + 1500);
    child.on("error", reject);
    child.on("exit", () => {
      clearTimeout(sample);
      resolve(memory);
    });
  });
}

const homes = {};
try {
  for (const years of [10, 1]) {
    homes[years] = await mkdtemp(join(tmpdir(), `dovrik-bench-start-${years}y-`));
    process.env.DOVRIK_BENCH_YEARS = String(years);
    const host = await startHostWithLife(`bench-start-${years}y`, { dataHome: homes[years] });
    await host.stop();
  }
  homes.empty = await mkdtemp(join(tmpdir(), "dovrik-bench-start-empty-"));
  // First starts (cold caches, the day's backup, the view's folders) are not counted.
  await appTodayDrawn(homes[10]);
  await appTodayDrawn(homes[1]);
  await emptyStart(homes.empty);

  const figures = {
    appPaint: [],
    emptyPaint: [],
    paintRatio: [],
    today10: [],
    today1: [],
    growthRatio: [],
    appMemory: [],
    emptyMemory: [],
    memoryRatio: [],
  };
  for (let round = 0; round < rounds; round += 1) {
    const empty = await emptyStart(homes.empty);
    const appPaint = await appFirstPaint(homes[10]);
    const today10 = await appTodayDrawn(homes[10]);
    const today1 = await appTodayDrawn(homes[1]);
    const memory = await appMemory(homes[10]);
    figures.emptyPaint.push(empty.paint);
    figures.appPaint.push(appPaint);
    figures.paintRatio.push(appPaint / empty.paint);
    figures.today10.push(today10.ms);
    figures.today1.push(today1.ms);
    figures.growthRatio.push(today10.ms / today1.ms);
    figures.emptyMemory.push(empty.memory);
    figures.appMemory.push(memory);
    figures.memoryRatio.push(memory / empty.memory);
    console.log(
      `round ${round + 1}: paint ${appPaint.toFixed(0)} / ${empty.paint.toFixed(0)} ms = ${(appPaint / empty.paint).toFixed(2)}; ` +
        `Today ${today10.ms.toFixed(0)} ms (10 y) / ${today1.ms.toFixed(0)} ms (1 y) = ${(today10.ms / today1.ms).toFixed(2)}; ` +
        `memory ${memory.toFixed(0)} / ${empty.memory.toFixed(0)} MB = ${(memory / empty.memory).toFixed(2)}`,
    );
  }
  const ratio = (values) => summarise(values.map((v) => v * 100));
  console.log(`start, ${rounds} ABAB rounds after a warm-up (ms from process start; ratios ×100):`);
  console.log(`  first paint, application         ${summarise(figures.appPaint)}`);
  console.log(`  first paint, empty window        ${summarise(figures.emptyPaint)}`);
  console.log(`  first paint ratio ×100           ${ratio(figures.paintRatio)}   (goal ≤ 115)`);
  console.log(`  every Today card, ten years      ${summarise(figures.today10)}   (goal ≤ 800)`);
  console.log(`  every Today card, one year       ${summarise(figures.today1)}`);
  console.log(`  ten / one year ×100              ${ratio(figures.growthRatio)}   (goal ≤ 110)`);
  console.log(`  idle PSS MB, application         ${summarise(figures.appMemory)}`);
  console.log(`  idle PSS MB, empty window        ${summarise(figures.emptyMemory)}`);
  console.log(`  idle memory ratio ×100           ${ratio(figures.memoryRatio)}   (goal ≤ 140)`);
  console.log(`  machine load ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores`);
} finally {
  for (const home of Object.values(homes)) await rm(home, { recursive: true, force: true });
}
