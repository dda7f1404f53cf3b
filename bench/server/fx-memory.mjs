// Memory of the reference server under many parallel GET /fx requests for the whole history of a
// 20-year rates file (about 2 MB per answer): starts the server with that file, takes its
// resident memory when idle, sends PARALLEL requests at once from as many connections (reading
// every answer whole), ROUNDS times, and reports the server's peak resident memory above idle
// (VmHWM − idle VmRSS) with the time the rounds took. The goal is at most 100 MB above idle for
// 400 parallel requests. The per-address limit of /fx is lifted for the benchmark: it measures
// the answer's cost, not the limit.
//
// Usage: node bench/server/fx-memory.mjs [SERVER_BINARY] [PARALLEL] [ROUNDS]
//   (defaults build/server/dovrik-server, 400, 3)
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";

const root = path.resolve(
  path.dirname(new URL(import.meta.url).pathname),
  "../..",
);
const binary = process.argv[2] ?? path.join(root, "build/server/dovrik-server");
const parallel = Number(process.argv[3] ?? 400);
const rounds = Number(process.argv[4] ?? 3);

const work = mkdtempSync(path.join(tmpdir(), "dovrik-fx-bench-"));
const lines = ["date,quote,rate"];
const day = new Date(Date.UTC(2006, 0, 1));
for (let i = 0; i < 20 * 365; i += 1) {
  const date = day.toISOString().slice(0, 10);
  lines.push(`${date},EUR,0.9${i % 1000}`, `${date},PLN,3.9${i % 1000}`);
  lines.push(`${date},RUB,7${i % 10}.${i % 997}`);
  if (date >= "2016-07-01") lines.push(`${date},BYN,2.${i % 1000}`);
  if (date >= "2014-10-06") lines.push(`${date},USDT,1.000${i % 10}`);
  day.setUTCDate(day.getUTCDate() + 1);
}
writeFileSync(path.join(work, "rates.csv"), `${lines.join("\n")}\n`);
writeFileSync(
  path.join(work, "config.json"),
  JSON.stringify({
    listen: { host: "127.0.0.1", port: 0 },
    data_dir: path.join(work, "data"),
    access_log: false,
    rates_file: path.join(work, "rates.csv"),
    max_connections: 2048,
    rate_limits: { fx: { per_minute: 1000000, burst: 1000000 } },
  }),
);

const server = spawn(binary, ["--config", path.join(work, "config.json")], {
  stdio: ["ignore", "ignore", "pipe"],
});
let log = "";
const base = await new Promise((resolve, reject) => {
  server.stderr.on("data", (chunk) => {
    log += chunk;
    const found = /http:\/\/127\.0\.0\.1:\d+/.exec(log);
    if (found) resolve(found[0]);
  });
  server.on("exit", () =>
    reject(new Error(`the server did not start:\n${log}`)),
  );
});

function memoryKb(field) {
  const status = readFileSync(`/proc/${server.pid}/status`, "utf8");
  return Number(new RegExp(`${field}:\\s+(\\d+) kB`).exec(status)[1]);
}

function fetchRates(agent) {
  return new Promise((resolve, reject) => {
    http
      .get(`${base}/fx?from=1970-01-01`, { agent }, (res) => {
        let bytes = 0;
        res.on("data", (chunk) => (bytes += chunk.length));
        res.on("end", () =>
          res.statusCode === 200
            ? resolve(bytes)
            : reject(new Error(`status ${res.statusCode}`)),
        );
      })
      .on("error", reject);
  });
}

try {
  await new Promise((r) => setTimeout(r, 300));
  const idle = memoryKb("VmRSS");
  const agent = new http.Agent({ keepAlive: true, maxSockets: parallel });
  const started = performance.now();
  let answerBytes = 0;
  for (let round = 0; round < rounds; round += 1) {
    const sizes = await Promise.all(
      Array.from({ length: parallel }, () => fetchRates(agent)),
    );
    answerBytes = sizes[0];
  }
  const seconds = (performance.now() - started) / 1000;
  agent.destroy();
  const peak = memoryKb("VmHWM");
  console.log(
    `GET /fx, whole history (${(answerBytes / 1e6).toFixed(2)} MB per answer), ` +
      `${parallel} parallel × ${rounds} rounds in ${seconds.toFixed(1)} s: ` +
      `idle ${(idle / 1024).toFixed(1)} MB, peak ${(peak / 1024).toFixed(1)} MB, ` +
      `peak above idle ${((peak - idle) / 1024).toFixed(1)} MB (goal ≤ 100 MB)`,
  );
} finally {
  server.kill("SIGTERM");
  await new Promise((r) => server.once("exit", r));
  rmSync(work, { recursive: true, force: true });
}
