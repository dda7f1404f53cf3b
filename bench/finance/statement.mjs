#!/usr/bin/env node
// Statement import in browser mode over the ten-year life (bench/dataset) in a real SQLCipher
// file: a 10,000-line Windows-1251 CSV from its bytes to the dialog's preview (decoding, CSV,
// header and columns, lines, rules and the category guess; goal ≤ 500 ms), and the booking of
// those lines through the real repository and the host's bridge, the duplicate check included
// (goal ≤ 1 s). Every import run uses new descriptions, so each one adds its 10,000 lines.
// Usage: scripts/with-keyring.sh node bench/finance/statement.mjs [RUNS]
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 10);
const LINES = 10_000;
const clientDir = fileURLToPath(new URL("../../client/", import.meta.url));
const esbuild = createRequire(`${clientDir}package.json`)("esbuild");
const aliasFolders = JSON.parse(readFileSync(`${clientDir}build/alias-folders.json`, "utf8"));

const probe = await esbuild.build({
  entryPoints: [fileURLToPath(new URL("./statementProbe.ts", import.meta.url))],
  bundle: true,
  format: "iife",
  target: "es2022",
  write: false,
  alias: Object.fromEntries(aliasFolders.map((f) => [`@${f}`, `${clientDir}${f}`])),
});

const app = await openAppWithLife("bench-finance-statement");
try {
  const { page, counts } = app;
  await page.evaluate(probe.outputFiles[0].text);
  const bench = (tag, book) =>
    page.evaluate(([n, t, b]) => window.__statementBench(n, t, b), [LINES, tag, book]);
  await bench("warm-up", false);
  const preview = [];
  for (let i = 0; i < runs; i += 1) preview.push((await bench(`p${i}`, false)).preview);
  const booked = [];
  let shape;
  for (let i = 0; i < runs; i += 1) {
    shape = await bench(`run${i}`, true);
    booked.push(shape.import);
  }
  const again = await bench(`run${runs - 1}`, true);
  console.log(
    `statement import, ${shape.lines} lines (${(shape.bytes / 1024).toFixed(0)} KiB, ${shape.uncategorised} without a category), into ${counts.fin_transactions.live} transactions, ${runs} runs after a warm-up (ms):`,
  );
  console.log(`  bytes to preview          ${summarise(preview)}`);
  console.log(`  import of the lines       ${summarise(booked)}   (last: ${JSON.stringify(shape.result)})`);
  console.log(`  the same statement again  ${again.import.toFixed(0).padStart(5)}   (${JSON.stringify(again.result)})`);
} finally {
  await app.close();
}
