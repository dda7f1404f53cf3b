#!/usr/bin/env node
// Time from the start of navigation to the first screen in browser mode: the real host
// (scripts/with-keyring.sh supplies the keyring) with a stored session and the ten-year life
// (bench/dataset) in its database, Chromium loading the page again and again. Reports the first
// gate frame and the application layout. Goal ≤ 400 ms.
// Usage: scripts/with-keyring.sh node bench/client/first-screen-browser.mjs [RUNS] [--identity]
// --identity asks the host for uncompressed files, separating the interface's own start-up
// from the host's compression time.
import { openBrowser } from "../../e2e/support/browser.mjs";
import { startHostWithLife } from "../dataset/app.mjs";
import { summarise } from "./stats.mjs";

const runs = Number(process.argv.slice(2).find((a) => /^\d+$/.test(a)) ?? 20);
const identity = process.argv.includes("--identity");

// Records when the gate frame and the layout first exist, measured from navigation start.
const probe = () => {
  const seen = {};
  const check = () => {
    if (seen.gate === undefined && document.querySelector("[data-start-status]")) seen.gate = performance.now();
    if (seen.layout === undefined && document.querySelector("nav[aria-label]")) seen.layout = performance.now();
  };
  new MutationObserver(check).observe(document, { subtree: true, childList: true });
  window.__dovrikFirstScreen = seen;
};

const host = await startHostWithLife("bench");
const browser = await openBrowser();
try {
  await browser.context.addInitScript(probe);
  if (identity) await browser.context.setExtraHTTPHeaders({ "Accept-Encoding": "identity" });
  const page = browser.page;
  const samples = { gate: [], layout: [], fcp: [] };
  await page.goto(host.url); // sets the access cookie; the first (cold) load is not counted
  await page.locator("nav[aria-label]").waitFor();
  for (let i = 0; i < runs; i += 1) {
    await page.goto(`${host.origin}/`);
    await page.locator("nav[aria-label]").waitFor();
    const seen = await page.evaluate(() => ({
      ...window.__dovrikFirstScreen,
      fcp: performance.getEntriesByName("first-contentful-paint")[0]?.startTime,
    }));
    for (const key of Object.keys(samples)) if (typeof seen[key] === "number") samples[key].push(seen[key]);
  }
  const encoding = identity ? "uncompressed transfer" : "Chromium's default encodings";
  console.log(`browser mode, Chromium, ${runs} warm loads after a warm-up, ${encoding} (ms from navigation start):`);
  console.log(`  gate frame drawn         ${summarise(samples.gate)}`);
  console.log(`  first contentful paint   ${summarise(samples.fcp)}`);
  console.log(`  application layout       ${summarise(samples.layout)}`);
} finally {
  await browser.close();
  await host.stop();
}
