#!/usr/bin/env node
// Dragging a task across the groups of the tasks page over the ten-year life (5,000 tasks, 300
// open), with real pointer events from Chromium's input pipeline (page.mouse). Measured with
// performance.now() in the page: for every frame of the drag, the main thread's time from the
// frame's first pointermove handler to the end of its rendering (a message posted from the
// frame's animation callback runs once style, layout and paint are done). Long animation frames
// (the Performance API's "long-animation-frame" entries, over 50 ms) are counted as well.
// Goal: every frame ≤ 16 ms. Usage: scripts/with-keyring.sh node bench/tasks/drag.mjs [DRAGS]
import { availableParallelism, loadavg } from "node:os";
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
    // The frame that turns a press into a drag also redraws the page with its drop zones; it is
    // reported apart from the frames that only move the ghost.
    const frames = { start: [], move: [] };
    const long = [];
    const ghostShown = () => document.querySelector("body > [data-task-id]") !== null;
    let frameStart = null;
    let ghostBefore = false;
    const channel = new MessageChannel();
    channel.port2.onmessage = () => {
      frames[ghostShown() === ghostBefore ? "move" : "start"].push(performance.now() - frameStart);
      frameStart = null;
    };
    window.addEventListener(
      "pointermove",
      () => {
        if (frameStart !== null) return;
        frameStart = performance.now();
        ghostBefore = ghostShown();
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
    // One drag at a time, as a person makes them: the drop's write and the list's refresh end.
    await page.waitForTimeout(800);
  }
  const { frames, long } = await page.evaluate(() => window.__dragFrames);
  const all = [...frames.start, ...frames.move];
  const over = (list) => list.filter((f) => f > 16).length;
  const longest = (list) => Math.max(...list).toFixed(1);
  console.log(`dragging a task across groups, ${drags} drags, ${all.length} frames (ms of main-thread work per frame):`);
  console.log(`  moving frames            ${summarise(frames.move)}  longest ${longest(frames.move)}, over 16 ms: ${over(frames.move)}`);
  console.log(`  drag-start frames        ${summarise(frames.start)}  longest ${longest(frames.start)}, over 16 ms: ${over(frames.start)}`);
  console.log(`  long animation frames (> 50 ms): ${long.length}; machine load ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores`);
} finally {
  await app.close();
}
