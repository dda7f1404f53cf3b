#!/usr/bin/env node
// Dragging an event in the week view over the ten-year life, with real pointer events from
// Chromium's input pipeline (page.mouse). For every frame of the drag: the main thread's time
// from the frame's first pointermove handler to the end of its rendering (a message posted from
// the frame's animation callback runs once style, layout and paint are done). The drop is
// cancelled with Escape-free means: the block goes back to where it was before release.
// Goal: every frame ≤ 16 ms. Usage: scripts/with-keyring.sh node bench/calendar/drag.mjs [DRAGS]
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const drags = Number(process.argv[2] ?? 10);
const steps = 40;

const app = await openAppWithLife("bench-calendar-drag");
try {
  const { page } = app;
  await page.locator('nav[aria-label] a[href="/calendar"]').click();
  await page.locator('[role="radio"][value="week"]').click();
  await page.locator("[data-calendar-window^='week:']").waitFor();
  await page.evaluate(() => {
    const frames = [];
    let frameStart = null;
    const channel = new MessageChannel();
    channel.port2.onmessage = () => {
      frames.push(performance.now() - frameStart);
      frameStart = null;
    };
    window.addEventListener(
      "pointermove",
      () => {
        if (frameStart !== null) return;
        frameStart = performance.now();
        requestAnimationFrame(() => channel.port1.postMessage(0));
      },
      { capture: true },
    );
    window.__dragFrames = frames;
  });
  const blocks = page.locator("[data-event-id]");
  const shown = await blocks.count();
  for (let i = 0; i < drags; i += 1) {
    const block = blocks.nth(i % shown);
    await block.scrollIntoViewIfNeeded();
    const box = await block.boundingBox();
    const x = box.x + box.width / 2;
    const y = box.y + Math.min(8, box.height / 2);
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 60, y + 120, { steps });
    // Back to where it started: the release changes nothing and opens no dialog.
    await page.mouse.move(x, y, { steps });
    await page.mouse.up();
  }
  const frames = await page.evaluate(() => window.__dragFrames);
  console.log(`week view drag, ${shown} blocks on screen, ${drags} drags of ${2 * steps} moves (ms per frame):`);
  console.log(`  frames                   ${summarise(frames)}`);
  console.log(`  frames over 16 ms        ${frames.filter((f) => f > 16).length} of ${frames.length}`);
} finally {
  await app.close();
}
