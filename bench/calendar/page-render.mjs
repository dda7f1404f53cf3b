#!/usr/bin/env node
// The calendar page over the ten-year life (bench/dataset: 5,000 single events, 200 series) in
// browser mode: time from the click to the frame after the new window's occurrences are laid out
// and painted.
// - week view, window not read before: the view switch from a month whose weeks were never read,
//   so the click pays for the candidate query, expansion, layout and the first render;
// - next week: the forward button, with the window read ahead while the week was on screen;
// - week view, fresh app: the sidebar link right after the application has started, which also
//   pays for the router, the page's first render with cold code and taking the Today page down;
// - month view: the view switch from the week.
// Goals: week ≤ 50 ms, month ≤ 80 ms.
// Usage: scripts/with-keyring.sh node bench/calendar/page-render.mjs [RUNS]
import { summarise } from "../client/stats.mjs";
import { loadSettled, NEUTRAL_PAGE } from "../client/settled.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);

// A fresh load of "/" opens the Today page, whose reads share the host's one connection; the
// clock starts only once it has settled.
async function settle(page) {
  await page.waitForLoadState("networkidle");
  await page.waitForTimeout(1000);
}

// Clicks `selector` and waits until the page shows a window of `view` other than `before`.
async function timeClick(page, selector, view) {
  return page.evaluate(
    ([target, wanted]) =>
      new Promise((resolve) => {
        const before = document.querySelector("[data-calendar-window]")?.getAttribute("data-calendar-window");
        const start = performance.now();
        const check = () => {
          const now = document.querySelector("[data-calendar-window]")?.getAttribute("data-calendar-window");
          if (now && now !== before && now.startsWith(`${wanted}:`)) {
            observer.disconnect();
            // A user-blocking task posted from the next frame's callback runs as soon as that
            // frame is laid out and painted. (A plain message would also wait for the tasks the
            // page queued before it, such as the reads of the windows either side.)
            requestAnimationFrame(() => {
              scheduler.postTask(() => resolve(performance.now() - start), { priority: "user-blocking" });
            });
          }
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true, attributes: true });
        // The forward button sits just before the range title.
        const button =
          target === "next"
            ? document.querySelector('h2[aria-live="polite"]').previousElementSibling
            : document.querySelector(target);
        button.click();
      }),
    [selector, view],
  );
}

const app = await openAppWithLife("bench-calendar-page");
try {
  const { page, counts } = app;
  const nav = page.locator("nav[aria-label]");
  const samples = { week: [], nextWeek: [], month: [], unreadWeek: [] };
  const link = 'nav[aria-label] a[href="/calendar"]';
  const radio = (name) => `[role="radio"][value="${name}"]`;
  // Warm-up: loads the page's chunk and stores the week view.
  await page.locator(link).click();
  await page.locator("[data-calendar-window]").waitFor();
  for (let i = 0; i <= runs; i += 1) {
    await loadSettled(page, app.host.origin);
    await settle(page);
    const week = await timeClick(page, link, "week");
    // A person reads the week before paging on; the windows either side load meanwhile.
    await page.waitForTimeout(500);
    const nextWeek = await timeClick(page, "next", "week");
    await page.waitForTimeout(500);
    const month = await timeClick(page, radio("month"), "month");
    // Two months on, no week has been read: not on screen, nor read ahead.
    for (let step = 0; step < 2; step += 1) {
      await page.waitForTimeout(300);
      await timeClick(page, "next", "month");
    }
    await page.waitForTimeout(500);
    const unreadWeek = await timeClick(page, radio("week"), "week");
    if (i > 0) {
      samples.week.push(week);
      samples.nextWeek.push(nextWeek);
      samples.month.push(month);
      samples.unreadWeek.push(unreadWeek);
    }
  }
  console.log(`calendar page, ${counts.calendar_events.live} events, ${runs} runs after a warm-up (ms from the click):`);
  console.log(`  week view, window not read before  ${summarise(samples.unreadWeek)}`);
  console.log(`  next week                          ${summarise(samples.nextWeek)}`);
  console.log(`  week view, fresh app               ${summarise(samples.week)}`);
  console.log(`  month view                         ${summarise(samples.month)}`);
} finally {
  await app.close();
}
