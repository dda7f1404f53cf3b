// A local update server that speaks the real protocol: /updates/latest.json, its minisign
// signature (made by Debian's minisign) and the package it names. Tests publish and spoil.
import { execFileSync } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";

async function keyPair(dir, name) {
  execFileSync("minisign", ["-G", "-W", "-f", "-p", join(dir, `${name}.pub`), "-s", join(dir, `${name}.key`)], {
    stdio: "ignore",
  });
  const pub = await readFile(join(dir, `${name}.pub`), "utf8");
  return { secret: join(dir, `${name}.key`), publicKey: pub.split("\n")[1].trim() };
}

export async function startUpdateStandIn() {
  const dir = await mkdtemp(join(tmpdir(), "dovrik-e2e-updates-"));
  const key = await keyPair(dir, "release");
  const otherKey = await keyPair(dir, "other");
  // `hang`: the document is never answered (the connection stays open).
  const state = { document: "", signature: "", package: Buffer.alloc(0), hang: false };
  const server = createServer((req, res) => {
    if (req.url === "/updates/latest.json") return state.hang ? undefined : res.end(state.document);
    if (req.url === "/updates/latest.json.minisig") return res.end(state.signature);
    if (req.url === "/updates/packages/dovrik.deb") return res.end(state.package);
    res.statusCode = 404;
    res.end();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;

  async function sign(document, signer = key) {
    const file = join(dir, "latest.json");
    await writeFile(file, document);
    execFileSync("minisign", ["-S", "-s", signer.secret, "-m", file, "-t", "dovrik test"], { stdio: "ignore" });
    return readFile(`${file}.minisig`, "utf8");
  }

  return {
    origin,
    publicKey: key.publicKey,
    /** Publishes `version` with a fresh package; returns the package's bytes. */
    async publish(version, { bytes = randomBytes(100_000), servedBytes = bytes, signer = key } = {}) {
      state.hang = false;
      state.package = servedBytes;
      state.document = JSON.stringify({
        version,
        date: "2026-12-14",
        notes: "Test release",
        packages: {
          "linux-amd64": {
            url: `${origin}/updates/packages/dovrik.deb`,
            size: bytes.length,
            sha256: createHash("sha256").update(bytes).digest("hex"),
          },
        },
      });
      state.signature = await sign(state.document, signer);
      return bytes;
    },
    otherKey,
    state,
    async stop() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      await rm(dir, { recursive: true, force: true });
    },
  };
}
