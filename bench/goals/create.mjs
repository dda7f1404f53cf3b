#!/usr/bin/env node
// Creating a goal over the ten-year life (bench/dataset) in browser mode: time from the click on
// the create dialog's submit button to the new goal's card on screen.
// Goal ≤ 60 ms to the card. Usage: scripts/with-keyring.sh node bench/goals/create.mjs [RUNS]
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);
const warmUp = 3;

// Submits the open dialog and resolves with the time to the new card.
async function timeCreate(page, title) {
  return page.evaluate(
    (wanted) =>
      new Promise((resolve) => {
        const submit = document.querySelector(
          '[role="dialog"] button[type="submit"]',
        );
        const start = performance.now();
        const hasCard = () =>
          [...document.querySelectorAll("[data-goal-id]")].some((card) =>
            card.textContent.includes(wanted),
          );
        // Stopped at the frame after the card is in the document, as page-render.mjs does.
        const observer = new MutationObserver(() => {
          if (!hasCard()) return;
          observer.disconnect();
          requestAnimationFrame(() => resolve(performance.now() - start));
        });
        observer.observe(document.body, {
          subtree: true,
          childList: true,
          characterData: true,
        });
        submit.click();
      }),
    title,
  );
}

const app = await openAppWithLife("bench-goals-create");
try {
  const { page } = app;
  await page.locator('nav[aria-label] a[href="/goals"]').click();
  await page.locator("[data-goal-id]").first().waitFor();
  const samples = [];
  for (let i = 0; i < warmUp + runs; i += 1) {
    const title = `Пробный забег номер ${i + 1} на десять километров`;
    await page.keyboard.press("Escape");
    await page.keyboard.press("Control+n");
    await page.getByRole("dialog").locator("input").first().fill(title);
    const shown = await timeCreate(page, title);
    if (i >= warmUp) samples.push(shown);
  }
  console.log(
    `creating a goal, ${runs} creates after ${warmUp} warm-up (ms from the click):`,
  );
  console.log(`  card shown               ${summarise(samples)}`);
} finally {
  await app.close();
}
