#!/usr/bin/env node
// Journal search over the ten-year life's 2,000 journal notes in browser mode.
// 1. Per keystroke on the real page: from one typed character in the search field to the
//    filtered list on screen, in the journal with the most notes. Goal ≤ 20 ms.
// 2. The filter alone over every note of the data set, by the real rule in Chromium.
// Usage: scripts/with-keyring.sh node bench/journals/search.mjs [RUNS]
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";
import { loadJournalsProbe } from "./probe.mjs";

const runs = Number(process.argv[2] ?? 20);
const WORDS = ["гданьск", "łódź", "анна", "море", "kraków"];

// Types one more character into the search field and waits for the list to settle.
async function timeKeystroke(page, text) {
  return page.evaluate(
    (value) =>
      new Promise((resolve) => {
        const input = document.querySelector('input[type="search"]');
        const start = performance.now();
        let timer;
        const settle = () => {
          clearTimeout(timer);
          // The list is drawn once no change followed for a frame.
          timer = setTimeout(() => {
            observer.disconnect();
            resolve(performance.now() - start - 16);
          }, 16);
        };
        const observer = new MutationObserver(settle);
        observer.observe(document.querySelector("main") ?? document.body, { subtree: true, childList: true, characterData: true });
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        settle();
      }),
    text,
  );
}

const app = await openAppWithLife("bench-journals-search");
try {
  const { page, life } = app;
  const byJournal = new Map();
  for (const note of life.tables.journal_notes) byJournal.set(note.journal_id, (byJournal.get(note.journal_id) ?? 0) + 1);
  const [busiest, count] = [...byJournal.entries()].sort((a, b) => b[1] - a[1])[0];
  await page.goto(`${app.host.origin}/journal/${busiest}`);
  await page.locator('input[type="search"]').waitFor();
  await page.waitForFunction(() => document.querySelectorAll("main li").length > 0);

  const keystrokes = [];
  for (let i = 0; i < runs; i += 1) {
    const word = WORDS[i % WORDS.length];
    for (let n = 1; n <= word.length; n += 1) keystrokes.push(await timeKeystroke(page, word.slice(0, n)));
    await timeKeystroke(page, "");
  }
  console.log(`journal search on the page, ${count} notes in the journal, ${keystrokes.length} keystrokes (ms from the key to the list):`);
  console.log(`  per keystroke            ${summarise(keystrokes)}`);

  await loadJournalsProbe(page);
  const loads = [];
  const filters = [];
  for (const journalId of byJournal.keys()) loads.push((await page.evaluate((id) => window.__journalsBench.loadJournal(id), journalId)).ms);
  await page.evaluate((id) => window.__journalsBench.loadJournal(id), busiest);
  for (let i = 0; i < runs; i += 1) {
    for (const word of WORDS) filters.push((await page.evaluate((w) => window.__journalsBench.searchNotes(w), word)).ms);
  }
  console.log(`journal notes read per journal (${life.tables.journal_notes.length} notes in ${byJournal.size} journals), ms:`);
  console.log(`  list read                ${summarise(loads)}`);
  console.log(`  filter, one keystroke    ${summarise(filters)}`);
} finally {
  await app.close();
}
