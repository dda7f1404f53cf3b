#!/usr/bin/env node
// Dragging a task across the groups of the tasks page over the ten-year life (5,000 tasks, 300
// open), with real pointer events from Chromium's input pipeline (page.mouse). Measured with
// performance.now() in the page: for every frame of the drag, the main thread's time from the
// frame's first pointermove handler to the end of its rendering (a message posted from the
// frame's animation callback runs once style, layout and paint are done). Long animation frames
// (the Performance API's "long-animation-frame" entries, over 50 ms) are counted as well.
// Goal: every frame ≤ 16 ms. Usage: scripts/with-keyring.sh node bench/tasks/drag.mjs [DRAGS]
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const drags = Number(process.argv[2] ?? 10);
const steps = 40;

const app = await openAppWithLife("bench-tasks-drag");
try {
  const { page } = app;
  await page.locator('nav[aria-label] a[href="/tasks"]').click();
  await page.locator("[data-task-id]").first().waitFor();
  await page.evaluate(() => {
    const frames = [];
    const long = [];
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
    new PerformanceObserver((list) => long.push(...list.getEntries().map((e) => e.duration))).observe({
      type: "long-animation-frame",
      buffered: false,
    });
    window.__dragFrames = { frames, long };
  });

  const group = (name) => page.locator(`section[data-group="${name}"]`);
  const moveTo = async (locator) => {
    const box = await locator.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + Math.min(box.height / 2, 60), { steps });
  };
  for (let i = 0; i < drags; i += 1) {
    // A task of "later" goes to "today" and on to "tomorrow" before it is dropped there.
    const row = group("later").locator("[data-task-id]").first();
    await row.scrollIntoViewIfNeeded();
    const box = await row.boundingBox();
    await page.mouse.move(box.x + box.width - 60, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width - 40, box.y + box.height / 2 + 10, { steps: 4 });
    await moveTo(group("today"));
    await moveTo(group("tomorrow"));
    await page.mouse.up();
    await page.waitForTimeout(100);
  }
  const { frames, long } = await page.evaluate(() => window.__dragFrames);
  const over = frames.filter((f) => f > 16).length;
  console.log(`dragging a task across groups, ${drags} drags, ${frames.length} frames (ms per frame):`);
  console.log(`  frame work               ${summarise(frames)}`);
  console.log(`  longest ${Math.max(...frames).toFixed(1)} ms; frames over 16 ms: ${over}; long animation frames (> 50 ms): ${long.length}`);
} finally {
  await app.close();
}
