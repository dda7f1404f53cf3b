// Starts the real host in browser mode with its own data folder and talks to its bridge.
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

export const hostPath = process.env.DOVRIK_HOST ?? new URL("../../build/host/dovrik", import.meta.url).pathname;

const addressPattern = /(http:\/\/127\.0\.0\.1:\d+)\/\?token=([A-Za-z0-9_-]+)/;

/** The 16-hex-digit account hash that names an account's files and key entries. */
export function accountHash(googleSub) {
  return createHash("sha256").update(googleSub, "utf8").digest("hex").slice(0, 16);
}

export async function startHost({ dataHome, args = [] } = {}) {
  const ownDataHome = dataHome ?? (await mkdtemp(join(tmpdir(), "dovrik-e2e-data-")));
  const child = spawn(hostPath, ["--serve", "--port", "0", ...args], {
    env: { ...process.env, XDG_DATA_HOME: ownDataHome },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const log = [];
  child.stderr.on("data", (chunk) => log.push(chunk.toString()));
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`host printed no address:\n${log.join("")}`)), 20_000);
    createInterface({ input: child.stdout }).on("line", (line) => {
      log.push(`${line}\n`);
      const match = addressPattern.exec(line);
      if (match) {
        clearTimeout(timer);
        resolve({ origin: match[1], token: match[2], url: match[0] });
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`host exited with ${code}:\n${log.join("")}`));
    });
  });

  let cookie = null;
  async function accessCookie() {
    if (cookie) return cookie;
    const response = await fetch(address.url, { redirect: "manual" });
    const setCookie = response.headers.getSetCookie().find((c) => c.startsWith("dovrik_token="));
    if (!setCookie) throw new Error(`no access cookie (status ${response.status})`);
    cookie = setCookie.split(";")[0];
    return cookie;
  }

  /** Calls one host command as the interface would; rejects with the host's text. */
  async function bridge(command, args = {}) {
    const send = async () =>
      fetch(`${address.origin}/bridge/${command}`, {
        method: "POST",
        headers: { "content-type": "application/json", cookie: await accessCookie() },
        body: JSON.stringify(args),
      });
    let response;
    try {
      response = await send();
    } catch (failure) {
      // The host closes a connection after 5 s without traffic; a suite that kept Node busy for
      // longer (generating the ten-year life) finds its pooled connection closed before the
      // request went out (seen as a closed socket, or as EPIPE when the close lands while the
      // body is being written). Only those failures are sent again.
      if (!["UND_ERR_SOCKET", "EPIPE"].includes(failure?.cause?.code)) throw failure;
      response = await send();
    }
    const body = await response.json();
    if (!response.ok) throw new Error(`${command}: ${body}`);
    return body;
  }

  async function stop() {
    if (child.exitCode === null) {
      const exited = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      await exited;
    }
    if (!dataHome) await rm(ownDataHome, { recursive: true, force: true });
  }

  return { ...address, dataHome: ownDataHome, bridge, stop, log };
}

/** A session record as the sign-in would store it, for an account of its own. */
export function testSession(label) {
  const googleSub = `e2e-${label}-${Date.now()}-${Math.random().toString(16).slice(2)}`;
  return {
    google_sub: googleSub,
    email: `${label}@example.org`,
    name: "E2E",
    refresh_token: "e2e-refresh",
    device_id: "e2e-device",
  };
}

/** A host whose keyring holds the session of a new account of its own: it boots signed in. */
export async function startSignedInHost(label, options) {
  const host = await startHost(options);
  const session = testSession(label);
  try {
    await host.bridge("session_set", { session });
  } catch (failure) {
    await host.stop();
    throw failure;
  }
  return { ...host, session };
}
