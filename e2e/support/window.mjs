// Runs the real application window (needs an X display) with a self-test probe and returns
// the probe's one-line JSON report.
import { execFile } from "node:child_process";
import { dirname, join } from "node:path";
import { promisify } from "node:util";
import { hostPath } from "./host.mjs";

const run = promisify(execFile);
// The probes are built only into the test executable that sits next to the product binary.
const selfTestPath = process.env.DOVRIK_SELFTEST ?? join(dirname(hostPath), "dovrik-selftest");

export const hasDisplay = Boolean(process.env.DISPLAY || process.env.WAYLAND_DISPLAY);

export async function windowProbe(probe, { dataHome, env = {} } = {}) {
  const { stdout } = await run(selfTestPath, ["--self-test", probe], {
    env: { ...process.env, ...(dataHome ? { XDG_DATA_HOME: dataHome } : {}), ...env },
    timeout: 120_000,
    maxBuffer: 1 << 20,
  }).catch((failure) => {
    // A failing probe exits non-zero but still prints its report.
    if (failure.stdout) return failure;
    throw failure;
  });
  const line = stdout.trim().split("\n").filter((l) => l.startsWith("{")).at(-1);
  if (!line) throw new Error(`window printed no report:\n${stdout}`);
  return JSON.parse(line);
}
