// A newcomer's second start: scripts/run.sh on a built tree, without a display, installs and
// builds nothing, ends its output with one block holding the address to open, serves the
// application there, and Ctrl+C stops both the application and the local server.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFile, stat } from "node:fs/promises";
import { describe, it } from "node:test";

const repo = new URL("../", import.meta.url).pathname;
const addressLine = /^\s+(http:\/\/127\.0\.0\.1:\d+\/\?token=[A-Za-z0-9_-]+)\s*$/m;

/** What the run built last: the programs it starts and the interface bundle they embed. */
const builtFiles = ["build/host/dovrik", "build/server/dovrik-server", "client/dist/index.html"];
const modificationTimes = () => Promise.all(builtFiles.map(async (f) => (await stat(repo + f)).mtimeMs));

/**
 * Starts scripts/run.sh as a terminal would (its own process group, no display, any free
 * ports) and resolves once it has printed the address, or rejects after `timeoutMs`.
 */
function startRun(timeoutMs) {
  const started = Date.now();
  const child = spawn("scripts/run.sh", ["--port", "0"], {
    cwd: repo,
    detached: true,
    env: { ...process.env, DISPLAY: "", WAYLAND_DISPLAY: "", DOVRIK_SERVER_PORT: "0" },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
  const interrupt = async () => {
    // Ctrl+C in a terminal signals the whole foreground process group.
    if (child.exitCode === null && child.signalCode === null) process.kill(-child.pid, "SIGINT");
    return exited;
  };
  const ready = new Promise((resolve, reject) => {
    const timer = setTimeout(async () => {
      await interrupt();
      reject(new Error(`no address within ${timeoutMs} ms:\n${output}`));
    }, timeoutMs);
    const check = () => {
      const match = addressLine.exec(output);
      if (match && /Ctrl\+C/.test(output.slice(match.index))) {
        clearTimeout(timer);
        resolve({ address: match[1], seconds: (Date.now() - started) / 1000 });
      }
    };
    child.stdout.on("data", check);
    exited.then(({ code }) => {
      clearTimeout(timer);
      reject(new Error(`run.sh ended with ${code} before printing an address:\n${output}`));
    });
  });
  return { ready, interrupt, output: () => output };
}

describe("scripts/run.sh on a built tree", () => {
  it("a second run installs and builds nothing and shows the address to open within 30 s", async (t) => {
    // The first run brings the tree up to date, however long that takes.
    const first = startRun(15 * 60_000);
    await first.ready;
    await first.interrupt();
    const before = await modificationTimes();

    const second = startRun(30_000);
    const { address, seconds } = await second.ready;
    let serverOrigin;
    t.diagnostic(`second run reached the address in ${seconds.toFixed(1)} s`);
    try {
      const output = second.output();
      assert.doesNotMatch(output, /Installing/, output);
      assert.deepEqual(await modificationTimes(), before, "nothing was rebuilt");
      // The address is the last thing to read: nothing but the block's closing lines follow it.
      const below = output.slice(output.indexOf(address) + address.length).trim().split("\n");
      assert.ok(below.length <= 8, output);
      assert.match(output, /valid until Dovrik stops/);

      const response = await fetch(address, { redirect: "manual" });
      assert.ok(response.status < 400, `the address answers ${response.status}`);
      assert.ok(
        response.headers.getSetCookie().some((c) => c.startsWith("dovrik_token=")),
        "it opens the application",
      );
      const serverLog = await readFile(`${repo}build/run/server.log`, "utf8");
      serverOrigin = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(serverLog)?.[1];
      assert.ok(serverOrigin, serverLog);
      await fetch(`${serverOrigin}/me`);
    } finally {
      await second.interrupt();
    }
    await assert.rejects(fetch(address), "Ctrl+C stopped the application");
    await assert.rejects(fetch(`${serverOrigin}/me`), "Ctrl+C stopped the local server");
  });
});
