#!/usr/bin/env node
// The account page's Statistics tab over the ten-year life (bench/dataset) in browser mode: time
// from the press on the tab to the frame after every card is drawn (the tab shows nothing until
// the whole month is computed: streak over ten years of dates, goals, tasks, the week's and
// month's time for goals, workouts, weight, money with rates, the diary). The tab computes afresh
// each time it opens. Goal ≤ 150 ms.
// Usage: scripts/with-keyring.sh node bench/account/statistics-render.mjs [RUNS]
import { availableParallelism, loadavg } from "node:os";
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);

async function timeTab(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const tab = [...document.querySelectorAll('[role="tab"]')].find((t) => t.id.endsWith("-trigger-stats"));
        const start = performance.now();
        const check = () => {
          if (!document.querySelector("[data-statistics] [data-stat='streak']")) return;
          observer.disconnect();
          requestAnimationFrame(() => resolve(performance.now() - start));
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true });
        // The tabs switch on the mouse button going down.
        tab.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
      }),
  );
}

const app = await openAppWithLife("bench-statistics");
try {
  const { page, host } = app;
  const settingsTab = page.getByRole("tab").first();
  await page.goto(`${host.origin}/account`);
  await settingsTab.waitFor();
  await page.waitForLoadState("networkidle");
  await timeTab(page); // loads the tab's code
  const samples = [];
  for (let i = 0; i < runs; i += 1) {
    await settingsTab.click();
    await page.waitForTimeout(300);
    samples.push(await timeTab(page));
  }
  console.log(
    `statistics tab, ten-year life, ${runs} openings after a warm-up (ms from the press to drawn), load ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores:`,
  );
  console.log(`  computed and drawn   ${summarise(samples)}`);
} finally {
  await app.close();
}
