#!/usr/bin/env node
// Browser mode under hostile local load: how long a real bridge call takes while other local
// programs hold connections to the host without its token. Everything stays on loopback and
// stops by itself (every phase is bounded in count and time).
//
// Phases, each measured with the same real client (the page's cookie, keep-alive connections,
// four calls in flight like a busy page):
//   quiet       no other connections
//   two tabs    two pages' keep-alive pools (six connections each) used in bursts, then idle
//   hostile     SLOW connections dripping a request head one byte every 2 s and IDLE connections
//               that send nothing; both reopen as soon as the host closes them
//   big bodies  a few clients pushing a 300 MB body without the token (host memory reported)
// Goal: under 100 slow and 100 idle connections, a real call's p99 <= 50 ms.
//
// Usage: scripts/with-keyring.sh node bench/browser/hostile-load.mjs [--slow N] [--idle N]
//        [--seconds S]   (defaults 100, 100, 10; the host is build/host/dovrik or $DOVRIK_HOST)
import http from "node:http";
import net from "node:net";
import { readFile } from "node:fs/promises";
import { startHost } from "../../e2e/support/host.mjs";
import { percentile } from "../client/stats.mjs";

const option = (name, fallback) => {
  const index = process.argv.indexOf(`--${name}`);
  return index > 0 ? Number(process.argv[index + 1]) : fallback;
};
const slowCount = Math.min(option("slow", 100), 500);
const idleCount = Math.min(option("idle", 100), 500);
const phaseSeconds = Math.min(option("seconds", 10), 60);
const callTimeoutMs = 10_000;
const bigBodyBytes = 300 * 1024 * 1024;
const bigBodyClients = 3;

// A hard stop for the whole run, whatever the host does.
const hardStop = setTimeout(() => {
  console.error("hostile-load: hard time limit reached");
  process.exit(2);
}, (phaseSeconds * 4 + 90) * 1000);
hardStop.unref();

const host = await startHost();
const port = Number(new URL(host.origin).port);
const hostPid = await findHostPid();

/** One real bridge call through `agent`; resolves with its time in ms or null on failure. */
function call(agent, cookie) {
  const started = performance.now();
  return new Promise((resolve) => {
    const req = http.request(
      {
        host: "127.0.0.1",
        port,
        agent,
        method: "POST",
        path: "/bridge/app_info",
        headers: { "content-type": "application/json", cookie },
        timeout: callTimeoutMs,
      },
      (res) => {
        res.resume();
        res.on("end", () => resolve(res.statusCode === 200 ? performance.now() - started : null));
      },
    );
    req.on("timeout", () => req.destroy(new Error("timeout")));
    req.on("error", () => resolve(null));
    req.end("{}");
  });
}

/** Calls from `inFlight` loops for `seconds`, pausing `pauseMs` between a loop's calls. */
async function measure(label, { seconds = phaseSeconds, inFlight = 4, pauseMs = 5, agents } = {}) {
  const cookie = await hostCookie();
  const pools = agents ?? [new http.Agent({ keepAlive: true, maxSockets: 6 })];
  const samples = [];
  let failed = 0;
  const until = performance.now() + seconds * 1000;
  const loop = async (agent) => {
    while (performance.now() < until) {
      const ms = await call(agent, cookie);
      if (ms === null) failed += 1;
      else samples.push(ms);
      if (pauseMs) await sleep(pauseMs);
    }
  };
  await Promise.all(
    Array.from({ length: inFlight * pools.length }, (_, i) => loop(pools[i % pools.length])),
  );
  for (const agent of pools) agent.destroy();
  report(label, samples, failed);
}

function report(label, samples, failed) {
  const sorted = [...samples].sort((a, b) => a - b);
  const f = (x) => (Number.isFinite(x) ? x.toFixed(1) : "-").padStart(7);
  console.log(
    `${label.padEnd(34)} median ${f(percentile(sorted, 50))}  p99 ${f(percentile(sorted, 99))}` +
      `  max ${f(sorted.at(-1))} ms  calls ${sorted.length}  failed or timed out ${failed}`,
  );
}

/** Keeps `count` connections open; `onOpen` decides what each sends. Returns a stopper. */
function hostileConnections(count, onOpen) {
  let stopped = false;
  let opened = 0;
  const sockets = new Set();
  const open = () => {
    if (stopped) return;
    const socket = net.connect({ host: "127.0.0.1", port });
    opened += 1;
    sockets.add(socket);
    socket.on("connect", () => onOpen(socket));
    socket.on("data", () => {});
    socket.on("error", () => {});
    socket.on("close", () => {
      sockets.delete(socket);
      clearInterval(socket.dripTimer);
      setTimeout(open, 50);
    });
  };
  // Opened a few at a time: the point is holding connections, not a burst of new ones.
  for (let i = 0; i < count; i += 1) setTimeout(open, Math.floor(i / 10) * 20);
  return {
    opened: () => opened,
    stop() {
      stopped = true;
      for (const socket of sockets) socket.destroy();
    },
  };
}

function drip(socket) {
  const head =
    `POST /bridge/db_query HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nContent-Type: application/json\r\n` +
    `Content-Length: 2\r\nX-Padding: ${"x".repeat(200)}\r\n\r\n{}`;
  let sent = 0;
  socket.dripTimer = setInterval(() => {
    if (sent < head.length && !socket.destroyed) socket.write(head[sent++]);
  }, 2000);
  socket.write(head[sent++]);
}

/** Unauthenticated uploads of a huge body; resolves with the bytes each got accepted. */
function bigBody() {
  return new Promise((resolve) => {
    const socket = net.connect({ host: "127.0.0.1", port });
    let written = 0;
    let answer = "";
    const chunk = Buffer.alloc(1 << 20, 0x61);
    const finish = () => {
      socket.destroy();
      resolve({ written, answer: answer.split("\r\n")[0] });
    };
    const timer = setTimeout(finish, 20_000);
    socket.on("connect", () => {
      socket.write(
        `POST /bridge/db_query HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n` +
          `Content-Type: application/json\r\nContent-Length: ${bigBodyBytes}\r\n\r\n`,
      );
      const pump = () => {
        while (written < bigBodyBytes && !socket.destroyed) {
          written += chunk.length;
          if (!socket.write(chunk)) return socket.once("drain", pump);
        }
      };
      pump();
    });
    socket.on("data", (data) => (answer += data.toString("latin1")));
    socket.on("error", () => {});
    socket.on("close", () => {
      clearTimeout(timer);
      resolve({ written, answer: answer.split("\r\n")[0] });
    });
  });
}

let cookieOfThisRun = null;
async function hostCookie() {
  // Taken once while the host is quiet: it stays valid for the whole run.
  if (!cookieOfThisRun) {
    const response = await fetch(host.url, { redirect: "manual" });
    cookieOfThisRun = response.headers.getSetCookie()[0].split(";")[0];
  }
  return cookieOfThisRun;
}

async function findHostPid() {
  // The host is the only child process of this script.
  const { execFileSync } = await import("node:child_process");
  const out = execFileSync("pgrep", ["-P", String(process.pid)], { encoding: "utf8" });
  return Number(out.trim().split("\n")[0]);
}

async function hostMemoryKiB() {
  const status = await readFile(`/proc/${hostPid}/status`, "utf8").catch(() => "");
  const field = (name) => Number(new RegExp(`${name}:\\s+(\\d+)`).exec(status)?.[1] ?? NaN);
  return { rss: field("VmRSS"), peak: field("VmHWM") };
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

try {
  console.log(`browser mode at ${host.origin}, ${phaseSeconds} s per phase, call = POST /bridge/app_info`);
  await measure("quiet");

  // Two pages: bursts of six calls each, then a pause longer than a keep-alive timeout would be.
  {
    const tabs = [0, 1].map(() => new http.Agent({ keepAlive: true, maxSockets: 6 }));
    const cookie = await hostCookie();
    const samples = [];
    let failed = 0;
    const until = performance.now() + phaseSeconds * 1000;
    while (performance.now() < until) {
      const burst = await Promise.all(
        tabs.flatMap((tab) => Array.from({ length: 6 }, () => call(tab, cookie))),
      );
      for (const ms of burst) (ms === null ? (failed += 1) : samples.push(ms));
      await sleep(300);
    }
    for (const tab of tabs) tab.destroy();
    report("two tabs (bursts of 12)", samples, failed);
  }

  const slow = hostileConnections(slowCount, drip);
  const idle = hostileConnections(idleCount, () => {});
  await sleep(3000);
  await measure(`hostile: ${slowCount} slow + ${idleCount} idle`);
  slow.stop();
  idle.stop();
  console.log(`  hostile connections opened during the phase: ${slow.opened()} slow, ${idle.opened()} idle`);

  const before = await hostMemoryKiB();
  const uploads = Promise.all(Array.from({ length: bigBodyClients }, bigBody));
  await measure(`big bodies: ${bigBodyClients} x 300 MB, no token`, { seconds: Math.min(phaseSeconds, 5) });
  const results = await uploads;
  const after = await hostMemoryKiB();
  for (const { written, answer } of results) {
    console.log(`  upload: ${(written / 1048576).toFixed(0)} MiB sent, answer "${answer || "none"}"`);
  }
  console.log(
    `  host memory: RSS ${(before.rss / 1024).toFixed(0)} -> ${(after.rss / 1024).toFixed(0)} MiB, ` +
      `peak ${(before.peak / 1024).toFixed(0)} -> ${(after.peak / 1024).toFixed(0)} MiB`,
  );
} finally {
  await host.stop();
}
