#!/usr/bin/env node
// The habits page over the ten-year life (bench/dataset) in browser mode: the 20 everyday habits
// with ten years of ticks, then the same page with the goals' habits shown as well. For each
// run: from the click on the sidebar link, and from the first database read after it (the
// queries' start), to the moment every habit card and its year grid are on screen. "fresh" runs
// start from a newly loaded app (the page's chunk in the browser cache, the query cache empty:
// the habits and their ticks are read and the streaks, rates and grids computed); "cached" runs
// come back while the list is still fresh. Last, from a click on a habit's checkbox to its new
// streak on screen.
// Goal: streaks, rates and the year grid ≤ 50 ms from the queries' start.
// Usage: scripts/with-keyring.sh node bench/habits/page-render.mjs [RUNS]
import { summarise } from "../client/stats.mjs";
import { loadSettled, NEUTRAL_PAGE } from "../client/settled.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 20);

// Times from the click, and from the first bridge read after it, until `expected` grids exist.
async function timeNavigation(page, expected) {
  return page.evaluate(
    (count) =>
      new Promise((resolve) => {
        const link = document.querySelector('nav[aria-label] a[href="/habits"]');
        performance.clearResourceTimings();
        const start = performance.now();
        const check = () => {
          if (document.querySelectorAll("[data-year-grid]").length >= count) {
            observer.disconnect();
            requestAnimationFrame(() => {
              const end = performance.now();
              const reads = performance
                .getEntriesByType("resource")
                .filter((entry) => entry.name.includes("/bridge/db_") && entry.startTime >= start);
              const firstRead = reads.length > 0 ? Math.min(...reads.map((e) => e.startTime)) : null;
              resolve({ fromClick: end - start, fromQueries: firstRead === null ? null : end - firstRead });
            });
          }
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true });
        link.click();
      }),
    expected,
  );
}

// From a click on the first card's checkbox to its streak showing another number.
async function timeTick(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const card = document.querySelector("[data-habit-id]");
        const box = card.querySelector('input[type="checkbox"]');
        const streak = card.querySelector("[data-streak]");
        const before = streak.getAttribute("data-streak");
        const start = performance.now();
        const observer = new MutationObserver(() => {
          if (streak.getAttribute("data-streak") !== before) {
            observer.disconnect();
            requestAnimationFrame(() => resolve(performance.now() - start));
          }
        });
        observer.observe(streak, { attributes: true });
        box.click();
      }),
  );
}

async function measure(app, label, expected) {
  const { page } = app;
  const nav = page.locator("nav[aria-label]");
  await loadSettled(page, app.host.origin);
  await timeNavigation(page, expected); // loads the page's chunk
  const fresh = { fromClick: [], fromQueries: [] };
  const cached = [];
  for (let i = 0; i < runs; i += 1) {
    await loadSettled(page, app.host.origin);
    const sample = await timeNavigation(page, expected);
    fresh.fromClick.push(sample.fromClick);
    if (sample.fromQueries !== null) fresh.fromQueries.push(sample.fromQueries);
    await nav.locator(`a[href="${NEUTRAL_PAGE}"]`).click();
    await page.waitForFunction((path) => location.pathname === path, NEUTRAL_PAGE);
    cached.push((await timeNavigation(page, expected)).fromClick);
  }
  console.log(`habits page, ${label}: ${expected} habits, ${runs} runs after a warm-up (ms):`);
  console.log(`  fresh app, from the click        ${summarise(fresh.fromClick)}`);
  console.log(`  fresh app, from the first read   ${summarise(fresh.fromQueries)}`);
  console.log(`  list still cached, from click    ${summarise(cached)}`);
}

const app = await openAppWithLife("bench-habits-page");
try {
  const { page, life, host } = app;
  const habits = life.tables.habits.filter((h) => h.deleted_at === null && !h.archived);
  const everyday = habits.filter((h) => h.goal_id === null);
  const ticks = life.tables.habit_checks.filter((c) => everyday.some((h) => h.id === c.habit_id));
  console.log(`${everyday.length} everyday habits with ${ticks.length} ticks over ten years; ${habits.length - everyday.length} live goal habits`);

  // The goals' habits aside (archived for this part), the page shows the 20 everyday habits.
  const goalHabits = await host.bridge("db_query", {
    sql: "SELECT id FROM habits WHERE goal_id IS NOT NULL AND archived = 0",
    params: [],
  });
  await host.bridge("db_execute", {
    sql: "UPDATE habits SET archived = 1 WHERE goal_id IS NOT NULL AND archived = 0",
    params: [],
  });
  await measure(app, "everyday habits only", everyday.length);

  const taps = [];
  await timeTick(page);
  for (let i = 0; i < runs; i += 1) taps.push(await timeTick(page));
  console.log(`habits page, a tick: ${runs} clicks after a warm-up (ms from the click to the new streak):`);
  console.log(`  tick or untick                   ${summarise(taps)}`);

  await host.bridge("db_batch", {
    statements: goalHabits.map(({ id }) => ({ sql: "UPDATE habits SET archived = 0 WHERE id = ?", params: [id] })),
  });
  await measure(app, "with the goals' habits", habits.length);
} finally {
  await app.close();
}
