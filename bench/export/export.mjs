// Export, import and open export of the ten-year life through the real host's bridge, the way
// the data card calls them. The encrypted commands include one key derivation each; the KDF
// bench (build/bench/export/dovrik_kdf_bench) gives that alone, to subtract.
// Usage: node bench/export/export.mjs [RUNS]   (inside scripts/with-keyring.sh)
import { mkdtemp, rm, stat } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startHostWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const dir = await mkdtemp(join(tmpdir(), "dovrik-export-bench-"));
const host = await startHostWithLife("export-bench");
try {
  const googleSub = host.session.google_sub;
  const file = join(dir, "life.dovrik");
  const zip = join(dir, "life.zip");
  const password = "a password of the usual length";
  const timed = async (command, args) => {
    const started = performance.now();
    await host.bridge(command, args);
    return performance.now() - started;
  };
  const figures = { data_export_encrypted: [], data_import: [], data_export_open: [] };
  for (let i = 0; i < runs; i += 1) {
    figures.data_export_encrypted.push(await timed("data_export_encrypted", { googleSub, path: file, password }));
    figures.data_import.push(
      await timed("data_import", { googleSub, path: file, password, allowOtherAccount: false }),
    );
    figures.data_export_open.push(await timed("data_export_open", { path: zip }));
  }
  const sizes = { dovrik: (await stat(file)).size, zip: (await stat(zip)).size };
  for (const [command, times] of Object.entries(figures)) {
    console.log(`${command}: median ${median(times).toFixed(0)} ms of ${runs} (all: ${times.map((t) => t.toFixed(0)).join(", ")})`);
  }
  console.log(`file sizes: .dovrik ${(sizes.dovrik / 1e6).toFixed(1)} MB, .zip ${(sizes.zip / 1e6).toFixed(1)} MB`);
} finally {
  await host.stop();
  await rm(dir, { recursive: true, force: true });
}
