// Starts the reference API server on a free loopback port with a data folder of its own.
import { spawn } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";

const repo = new URL("../../", import.meta.url).pathname;
export const serverPath = process.env.DOVRIK_SERVER ?? join(repo, "build/server/dovrik-server");

const listeningPattern = /listening on (http:\/\/127\.0\.0\.1:\d+)/;

/**
 * `allowedOrigins`: the page origins that may call the API (the host's browser-mode origin).
 * `ai`: the server's `ai` settings, e.g. `{ base_url: standIn.url, model: "stand-in" }` with the
 * model stand-in of modelStandIn.mjs; without it the AI routes answer "ai_unavailable".
 * `updatesDir`: the published update's folder (scripts/publish-update.sh writes it).
 */
export async function startServer({ allowedOrigins, dataDir, ai, updatesDir } = {}) {
  const folder = await mkdtemp(join(tmpdir(), "dovrik-e2e-server-"));
  const ownData = dataDir ?? join(folder, "data");
  const configPath = join(folder, "server.json");
  await writeFile(
    configPath,
    JSON.stringify({
      listen: { host: "127.0.0.1", port: 0 },
      data_dir: ownData,
      allowed_origins: allowedOrigins,
      crisis_contacts_file: join(repo, "server/data/crisis-contacts.json"),
      access_log: false,
      ...(ai ? { ai } : {}),
      ...(updatesDir ? { updates_dir: updatesDir } : {}),
    }),
  );
  const child = spawn(serverPath, ["--config", configPath], { stdio: ["ignore", "ignore", "pipe"] });
  const log = [];
  const origin = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`server printed no address:\n${log.join("")}`)), 20_000);
    child.stderr.on("data", (chunk) => {
      log.push(chunk.toString());
      const match = listeningPattern.exec(log.join(""));
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`server exited with ${code}:\n${log.join("")}`));
    });
  });

  async function stop() {
    if (child.exitCode === null && child.signalCode === null) {
      const exited = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      await exited;
    }
  }

  async function remove() {
    await stop();
    await rm(folder, { recursive: true, force: true });
  }

  return { origin, dataDir: ownData, stop, remove, log };
}
