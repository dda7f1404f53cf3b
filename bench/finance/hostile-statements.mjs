#!/usr/bin/env node
// The statement reader on files it must accept and on hostile ones it must refuse: for each, the
// time from the picked file's bytes to the dialog's lines (or to the refusal) and the memory it
// took. Goals: a 10,000-line statement read within 500 ms; a refused file within 1 s and 100 MB.
// Each case runs in a process of its own (Node's V8; the window runs the same code in WebKit),
// so its peak memory is its own: the figure is the process's peak resident size minus its
// resident size with the file's bytes loaded.
// Usage: node bench/finance/hostile-statements.mjs [RUNS]   (default 3)
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync, writeFileSync, mkdtempSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const runs = Number(process.argv[2] ?? 3);
const clientDir = fileURLToPath(new URL("../../client/", import.meta.url));
const esbuild = createRequire(`${clientDir}package.json`)("esbuild");
const aliasFolders = JSON.parse(
  readFileSync(`${clientDir}build/alias-folders.json`, "utf8"),
);
const work = mkdtempSync(path.join(tmpdir(), "dovrik-statement-bench-"));
const bundle = path.join(work, "probe.mjs");
await esbuild.build({
  entryPoints: [
    fileURLToPath(new URL("./hostileStatementProbe.ts", import.meta.url)),
  ],
  bundle: true,
  format: "esm",
  platform: "node",
  target: "node20",
  outfile: bundle,
  alias: Object.fromEntries(
    aliasFolders.map((f) => [`@${f}`, `${clientDir}${f}`]),
  ),
  nodePaths: [`${clientDir}node_modules`],
  loader: { ".json": "json" },
  logLevel: "error",
});
const runner = path.join(work, "run.mjs");
writeFileSync(
  runner,
  `import { readFileSync } from "node:fs";
import { measure } from ${JSON.stringify(bundle)};
const [name, file] = process.argv.slice(2);
const bytes = new Uint8Array(readFileSync(file));
global.gc?.();
const before = process.memoryUsage().rss;
const result = await measure(name, bytes);
const peak = process.resourceUsage().maxRSS * 1024;
console.log(JSON.stringify({ ...result, fileBytes: bytes.length, mb: Math.max(0, peak - before) / 1048576 }));`,
);

try {
  const { CASES } = await import(bundle);
  for (const [title, build] of Object.entries(CASES)) {
    const { name, bytes } = build();
    const file = path.join(work, "case.bin");
    writeFileSync(file, bytes);
    const results = [];
    for (let i = 0; i < runs; i += 1) {
      const out = execFileSync(
        process.execPath,
        ["--expose-gc", runner, name, file],
        {
          encoding: "utf8",
          maxBuffer: 1 << 20,
        },
      );
      results.push(JSON.parse(out.trim().split("\n").pop()));
    }
    results.sort((a, b) => a.ms - b.ms);
    const median = results[Math.floor(results.length / 2)];
    const mb = Math.max(...results.map((r) => r.mb));
    console.log(
      `${title.padEnd(50)} ${(median.fileBytes / 1e6).toFixed(2).padStart(7)} MB file  ` +
        `${median.ms.toFixed(0).padStart(6)} ms  ${mb.toFixed(0).padStart(4)} MB  ${median.outcome}`,
    );
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
