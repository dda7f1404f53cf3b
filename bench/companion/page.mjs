#!/usr/bin/env node
// The Companion page over the ten-year life (bench/dataset: 200 conversations, 20,000 messages,
// 3,650 diary entries) in browser mode with a real SQLCipher file.
// 1. First screen: from the click on the sidebar link to the conversation history (all 200
//    entries) on screen; "fresh" from a newly loaded app, "cached" when navigating back.
//    Goal ≤ 150 ms.
// 2. Opening a conversation of 500 messages: from the click on its history entry to its 500
//    bubbles on screen; "fresh" as the first open after loading the app, "cached" when opened
//    again. Goal ≤ 50 ms.
// Usage: scripts/with-keyring.sh node bench/companion/page.mjs [RUNS]
import { summarise } from "../client/stats.mjs";
import { loadSettled, NEUTRAL_PAGE } from "../client/settled.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);

/** Clicks what `clickSelector` finds and resolves when `ready` holds, in ms from the click. */
function timeClick(page, clickSelector, ready) {
  return page.evaluate(
    ({ clickSelector, ready }) =>
      new Promise((resolve, reject) => {
        const test = new Function(`return (${ready})`);
        const target = document.querySelector(clickSelector);
        if (!target) {
          reject(new Error(`nothing at ${clickSelector}`));
          return;
        }
        const start = performance.now();
        const check = () => {
          if (!test()) return;
          observer.disconnect();
          const seen = performance.now() - start;
          requestAnimationFrame(() => resolve({ seen, painted: performance.now() - start }));
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true, attributes: true });
        target.click();
      }),
    { clickSelector, ready },
  );
}

const HISTORY_READY = `document.querySelectorAll('[data-chat-scope="support"] nav li').length === 201`;
const LONG_READY = `document.querySelectorAll('[data-chat-scope="support"] li[data-role]').length === 500`;

const app = await openAppWithLife("bench-companion");
try {
  const { page, life, host } = app;
  await host.bridge("db_execute", {
    sql: "INSERT OR REPLACE INTO settings (key, value) VALUES ('support.warning_ack', 'true')",
    params: [],
  });
  const longTitle = life.tables.support_chats[0].title;
  const nav = page.locator("nav[aria-label]");
  const openHome = async () => {
    await loadSettled(page, host.origin);
  };
  const longEntry = `[data-chat-scope="support"] nav li:nth-child(2) button`;

  await openHome();
  await timeClick(page, 'nav[aria-label] a[href="/support"]', HISTORY_READY); // loads the chunk
  const samples = { fresh: [], cached: [], openFresh: [], openCached: [] };
  for (let i = 0; i < runs; i += 1) {
    await openHome();
    samples.fresh.push((await timeClick(page, 'nav[aria-label] a[href="/support"]', HISTORY_READY)).painted);
    const title = await page.locator(longEntry).innerText();
    if (!title.startsWith(longTitle.slice(0, 20))) throw new Error(`the long conversation is not first: ${title}`);
    samples.openFresh.push((await timeClick(page, longEntry, LONG_READY)).painted);
    // Back to "New conversation", then the same conversation again from the cache.
    await page.locator(`[data-chat-scope="support"] nav li:nth-child(1) button`).click();
    await page.waitForFunction(() => document.querySelectorAll('li[data-role]').length === 0);
    samples.openCached.push((await timeClick(page, longEntry, LONG_READY)).painted);
    await nav.locator(`a[href="${NEUTRAL_PAGE}"]`).click();
    await page.waitForFunction((path) => location.pathname === path, NEUTRAL_PAGE);
    samples.cached.push((await timeClick(page, 'nav[aria-label] a[href="/support"]', HISTORY_READY)).painted);
  }
  const counts = `${life.tables.support_chats.length} conversations, ${life.tables.support_messages.length} messages`;
  console.log(`companion page, ${counts}, ${runs} runs after a warm-up (ms from the click to the frame):`);
  console.log(`  first screen, fresh app        ${summarise(samples.fresh)}`);
  console.log(`  first screen, cached           ${summarise(samples.cached)}`);
  console.log(`  500 messages, first open       ${summarise(samples.openFresh)}`);
  console.log(`  500 messages, opened again     ${summarise(samples.openCached)}`);
  if (app.browser.errors.length > 0) console.log(`page errors: ${app.browser.errors.join("; ")}`);
} finally {
  await app.close();
}
