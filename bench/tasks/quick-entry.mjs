#!/usr/bin/env node
// A quick entry on the tasks page over the ten-year life (5,000 tasks, 300 open): time from the
// entry's submission (what Enter does in the field) to the new task's row on screen.
// Goal ≤ 50 ms. Usage: scripts/with-keyring.sh node bench/tasks/quick-entry.mjs [RUNS]
import { availableParallelism, loadavg } from "node:os";
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);
const warmUp = 3;

async function timeEntry(page, title) {
  return page.evaluate(
    (wanted) =>
      new Promise((resolve) => {
        const form = document.querySelector("form:has(input[placeholder])");
        const start = performance.now();
        const shown = () =>
          [...document.querySelectorAll("[data-task-id]")].some((row) => row.textContent.includes(wanted));
        const observer = new MutationObserver(() => {
          if (!shown()) return;
          observer.disconnect();
          requestAnimationFrame(() => resolve(performance.now() - start));
        });
        observer.observe(document.body, { subtree: true, childList: true, characterData: true });
        form.requestSubmit();
      }),
    title,
  );
}

const app = await openAppWithLife("bench-tasks-entry");
try {
  const { page } = app;
  await page.locator('nav[aria-label] a[href="/tasks"]').click();
  await page.locator("[data-task-id]").first().waitFor();
  const field = page.locator("input[placeholder]").first();
  const samples = [];
  for (let i = 0; i < warmUp + runs; i += 1) {
    const title = `Пробная задача ${i + 1}`;
    await field.fill(`${title} завтра в 10:00 !2`);
    const shown = await timeEntry(page, title);
    if (i >= warmUp) samples.push(shown);
  }
  console.log(`quick entry, ${runs} entries after ${warmUp} warm-up (ms from Enter):`);
  console.log(`  row shown                ${summarise(samples)}`);
  console.log(`  machine load ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores`);
} finally {
  await app.close();
}
