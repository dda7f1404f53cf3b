// Bundles journalsProbe.ts with the interface's aliases and loads it into the page.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const clientDir = fileURLToPath(new URL("../../client/", import.meta.url));

export async function loadJournalsProbe(page) {
  const esbuild = createRequire(`${clientDir}package.json`)("esbuild");
  const aliasFolders = JSON.parse(readFileSync(`${clientDir}build/alias-folders.json`, "utf8"));
  const probe = await esbuild.build({
    entryPoints: [fileURLToPath(new URL("./journalsProbe.ts", import.meta.url))],
    bundle: true,
    format: "iife",
    target: "es2022",
    write: false,
    alias: Object.fromEntries(aliasFolders.map((f) => [`@${f}`, `${clientDir}${f}`])),
  });
  await page.evaluate(probe.outputFiles[0].text);
}
