#!/usr/bin/env node
// Measures the interface's initial JavaScript, gzip-compressed: the entry chunk of
// client/dist/index.html and every chunk it imports statically (lazily loaded pages and
// catalogues are listed apart). Goal: at most 200 KB.
// Usage: node bench/client/bundle-size.mjs [DIST_DIR]   (build first: npm run build in client/)
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const dist = resolve(process.argv[2] ?? join(root, "client/dist"));
const goalBytes = 200 * 1024;

const gzipSize = (path) => gzipSync(readFileSync(path), { level: 9 }).length;
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

const html = readFileSync(join(dist, "index.html"), "utf8");
const entries = [...html.matchAll(/<script[^>]+type="module"[^>]+src="\/([^"]+)"/g)].map((m) => m[1]);
const preloads = [...html.matchAll(/<link[^>]+rel="modulepreload"[^>]+href="\/([^"]+)"/g)].map((m) => m[1]);
// The built page preloads its entry and starts it from a small script after the first paint.
if (entries.length + preloads.length === 0) throw new Error(`no module entry in ${dist}/index.html`);

// Static imports of Vite's output: `import"./x.js"` and `from"./x.js"`; `import("./x.js")` is lazy.
const staticImport = /(?:\bimport|\bfrom)\s*["'](\.\/[^"']+\.js)["']/g;
const initial = new Set();
const queue = [...entries, ...preloads];
while (queue.length > 0) {
  const file = queue.shift();
  if (initial.has(file)) continue;
  initial.add(file);
  const code = readFileSync(join(dist, file), "utf8");
  for (const match of code.matchAll(staticImport)) queue.push(join(dirname(file), match[1]));
}

const allChunks = readdirSync(join(dist, "assets")).filter((f) => f.endsWith(".js")).map((f) => `assets/${f}`);
const lazy = allChunks.filter((f) => !initial.has(f));

let total = 0;
console.log("initial JavaScript (gzip -9):");
for (const file of initial) {
  const size = gzipSize(join(dist, file));
  total += size;
  console.log(`  ${kb(size).padStart(10)}  ${file}`);
}
console.log(`  ${kb(total).padStart(10)}  total (goal ≤ ${kb(goalBytes)})`);
console.log(`lazy chunks: ${lazy.length}`);
for (const file of lazy) console.log(`  ${kb(gzipSize(join(dist, file))).padStart(10)}  ${file}`);
const css = readdirSync(join(dist, "assets")).filter((f) => f.endsWith(".css"));
const cssTotal = css.reduce((sum, f) => sum + gzipSize(join(dist, "assets", f)), 0);
console.log(`stylesheets (gzip -9): ${kb(cssTotal)}`);
process.exitCode = total <= goalBytes ? 0 : 1;
