#!/usr/bin/env node
// The medical tabs over the ten-year life (bench/dataset: 5,000 lab results over ten years) in
// a real SQLCipher file, in Chromium over the host's HTTP bridge:
// - the Lab tests tab: the click on the tab to the grouped list on screen (goal ≤ 150 ms);
// - its search per keystroke: the typed letter to the filtered list on screen (goal ≤ 20 ms);
// - attaching a 7 MiB PDF: the file handed to the picker to the file listed (goal ≤ 1 s; no
//   assistant is configured, so its reading fails at once and is not counted).
// Usage: scripts/with-keyring.sh node bench/health/medical.mjs [RUNS]
import { summarise } from "../client/stats.mjs";
import { openAppWithLife } from "../dataset/app.mjs";
import { ru } from "../../e2e/support/catalogue.mjs";

const runs = Number(process.argv[2] ?? 10);
const h = ru.health;
const WORDS = ["гемоглобин", "ферритин", "ттг"];

// Resolves with the time from `act` to the first frame after `done()` holds.
function timeUntil(page, actName, doneSource, arg) {
  return page.evaluate(
    ([act, done, value]) =>
      new Promise((resolve) => {
        const isDone = new Function("value", done);
        const start = performance.now();
        const check = () => {
          if (isDone(value)) {
            observer.disconnect();
            requestAnimationFrame(() => resolve(performance.now() - start));
          }
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
        setTimeout(() => {
          observer.disconnect();
          resolve(Number.NaN);
        }, 10_000);
        new Function("value", act)(value);
      }),
    [actName, doneSource, arg],
  );
}

// The tabs switch on the pointer going down, as a person's click does.
const clickTab = `[...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent === value).dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));`;
const listShown = `return !!document.querySelector('[data-testid="lab-groups"] li');`;
// Types into the search field as React hears it: the native setter, then an input event.
const typeSearch = `
  const input = document.querySelector('input[type="search"]');
  if (!input) throw new Error("no search field: " + document.querySelector("main")?.textContent.slice(0, 300));
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  setter.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));`;
// The list carries the search it answers once that render is on screen.
const listChanged = `return document.querySelector('[data-testid="lab-list"]')?.dataset.search === value;`;

const app = await openAppWithLife("bench-medical");
try {
  const { page, counts } = app;
  console.log(`medical, ${counts.health_labs.live} lab results, ${runs} runs after a warm-up (ms):`);
  await page.getByRole("link", { name: ru.nav.health }).click();
  // The profile is filled in the data set; the Day view is the first tab.
  await page.getByRole("tab", { name: h.tabs.labs }).waitFor();
  const firstScreen = [];
  for (let i = 0; i <= runs; i += 1) {
    await page.getByRole("tab", { name: h.tabs.day }).click();
    const ms = await timeUntil(page, clickTab, listShown, h.tabs.labs);
    if (i > 0) firstScreen.push(ms);
  }
  console.log(`  lab tests tab, click to first screen     ${summarise(firstScreen.filter(Number.isFinite))}`);
  await page.getByRole("searchbox", { name: h.labs.search }).waitFor();

  const keystrokes = [];
  for (let i = 0; i < Math.max(1, Math.floor(runs / 3)); i += 1) {
    for (const word of WORDS) {
      for (let n = 1; n <= word.length; n += 1) {
        keystrokes.push(await timeUntil(page, typeSearch, listChanged, word.slice(0, n)));
      }
      await timeUntil(page, typeSearch, listChanged, "");
    }
  }
  console.log(`  search per keystroke, to the list shown  ${summarise(keystrokes.filter(Number.isFinite))}`);

  const pdf = Buffer.alloc(7 * 1024 * 1024, 0x20);
  Buffer.from("%PDF-1.4\n").copy(pdf);
  const attach = [];
  for (let i = 0; i < Math.min(runs, 5); i += 1) {
    const name = `report-${i}.pdf`;
    // Timed in the page from the picker's change event (handing 7 MiB to the browser through
    // the automation protocol is not the application's time) to the name in the list.
    await page.evaluate((fileName) => {
      window.__attachMs = undefined;
      document.addEventListener(
        "change",
        () => {
          const start = performance.now();
          const observer = new MutationObserver(() => {
            if (document.querySelector('[data-testid="files-lab"]')?.textContent.includes(fileName)) {
              observer.disconnect();
              requestAnimationFrame(() => (window.__attachMs = performance.now() - start));
            }
          });
          observer.observe(document.body, { subtree: true, childList: true, characterData: true });
        },
        { capture: true, once: true },
      );
    }, name);
    await page.getByTestId("attach-lab").setInputFiles({ name, mimeType: "application/pdf", buffer: pdf });
    await page.waitForFunction(() => window.__attachMs !== undefined, null, { timeout: 30_000 });
    attach.push(await page.evaluate(() => window.__attachMs));
  }
  console.log(`  attach a 7 MiB PDF, to the file listed   ${summarise(attach)}`);
} finally {
  await app.close();
}
