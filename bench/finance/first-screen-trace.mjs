#!/usr/bin/env node
// Where the finance page's first screen spends its time: for one fresh opening over the ten-year
// life, every bridge call the page makes from the click on the sidebar link until the first 40
// rows are drawn, with its start and end (ms from the click) and its SQL, so the chain of reads
// and the waits on the host's one connection can be seen. A tool for looking, not a benchmark.
// Usage: scripts/with-keyring.sh node bench/finance/first-screen-trace.mjs [OPENINGS]
import { openAppWithLife } from "../dataset/app.mjs";

const openings = Number(process.argv[2] ?? 3);
// With --profile: the page's own time by function (self time, ms) over the same span.
const profile = process.argv.includes("--profile");

function topFunctions(cpu, count = 30) {
  const byId = new Map(cpu.profile.nodes.map((node) => [node.id, node]));
  const self = new Map();
  const deltas = cpu.profile.timeDeltas;
  cpu.profile.samples.forEach((id, i) => {
    const node = byId.get(id);
    const frame = node.callFrame;
    const name = `${frame.functionName || "(anonymous)"} ${frame.url.replace(/^.*\//, "")}:${frame.lineNumber}`;
    self.set(name, (self.get(name) ?? 0) + (deltas[i + 1] ?? 0) / 1000);
  });
  return [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, count);
}

const app = await openAppWithLife("bench-finance-trace");
try {
  const { page, host } = app;
  const nav = page.locator("nav[aria-label]");
  for (let run = 0; run <= openings; run += 1) {
    await page.goto(`${host.origin}/`);
    await nav.waitFor();
    await page.waitForLoadState("networkidle");
    await page.waitForTimeout(1000);
    // Every bridge call from the click on, timed in the page.
    await page.evaluate(() => {
      const original = window.fetch;
      const calls = [];
      window.__traceCalls = calls;
      window.fetch = async (input, init) => {
        const started = performance.now();
        let body = "";
        try {
          body = typeof init?.body === "string" ? init.body : "";
        } catch {}
        const response = await original(input, init);
        const text = await response.clone().text();
        calls.push({ url: String(input), body, started, ended: performance.now(), bytes: text.length });
        return response;
      };
    });
    const cdp = profile ? await page.context().newCDPSession(page) : null;
    if (cdp) {
      await cdp.send("Profiler.enable");
      await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
      await cdp.send("Profiler.start");
    }
    const { start, firstAt, calls } = await page.evaluate(
      (settleMs) =>
        new Promise((resolve) => {
          const link = document.querySelector('nav[aria-label] a[href="/finance"]');
          const start = performance.now();
          const observer = new MutationObserver(() => {
            if (document.querySelectorAll('[data-testid="finance-tx"]').length >= 40) {
              observer.disconnect();
              requestAnimationFrame(() => {
                const firstAt = performance.now();
                setTimeout(() => resolve({ start, firstAt, calls: window.__traceCalls }), settleMs);
              });
            }
          });
          observer.observe(document.body, { subtree: true, childList: true });
          link.click();
        }),
      // A profile ends with the first screen; without one the later reads are listed too.
      profile ? 0 : 500,
    );
    const cpu = cdp ? await cdp.send("Profiler.stop") : null;
    if (run === 0) continue; // the page chunk's first load
    if (cpu) {
      for (const [name, ms] of topFunctions(cpu)) console.log(`  ${ms.toFixed(1).padStart(7)} ms  ${name}`);
    }
    console.log(`opening ${run}: first screen at ${(firstAt - start).toFixed(0)} ms`);
    for (const call of calls) {
      const what = call.body.replace(/\s+/g, " ").slice(0, 150);
      console.log(
        `  ${(call.started - start).toFixed(0).padStart(5)} → ${(call.ended - start).toFixed(0).padStart(5)}  ${String(call.bytes).padStart(8)} B  ${call.url.replace(/^.*\//, "")} ${what}`,
      );
    }
  }
} finally {
  await app.close();
}
