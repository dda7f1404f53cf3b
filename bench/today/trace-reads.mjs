#!/usr/bin/env node
// Where Today's arrival spends its time, over the ten-year life (DOVRIK_BENCH_YEARS for a shorter
// one) in browser mode: every host request of one fresh navigation from a settled app on a page
// that reads none of Today's data, until the app is quiet again (start, duration, bytes
// answered, the statements it carried), then each distinct statement run alone through the
// bridge (best of RUNS) with its query plan. A tool for finding the costly reads; its total of
// bytes answered is the figure the first screen's reads are held to (≤ 150 KB at ten years).
// Usage: scripts/with-keyring.sh node bench/today/trace-reads.mjs [RUNS]
import { loadavg } from "node:os";
import { loadSettled } from "../client/settled.mjs";
import { openAppWithLife } from "../dataset/app.mjs";

const runs = Number(process.argv[2] ?? 5);

const app = await openAppWithLife("bench-today-trace");
try {
  const { page, host } = app;
  const nav = page.locator("nav[aria-label]");
  // Once to load the page's code, then afresh from a settled app elsewhere.
  await nav.locator('a[href="/"]').click();
  await page.locator("main [data-today-widget]").first().waitFor();
  await loadSettled(page, host.origin);
  const requests = [];
  const onFinished = async (request) => {
    if (!request.url().includes("/bridge/db_")) return;
    const timing = request.timing();
    let bytes = 0;
    try {
      bytes = (await (await request.response())?.body())?.length ?? 0;
    } catch {
      bytes = 0;
    }
    const body = JSON.parse(request.postData() ?? "{}");
    const statements = body.statements ?? [
      { sql: body.sql, params: body.params },
    ];
    requests.push({
      command: request.url().split("/").pop(),
      timing,
      statements,
      bytes,
    });
  };
  page.on("requestfinished", onFinished);
  const clicked = Date.now();
  await nav.locator('a[href="/"]').click();
  await page.waitForSelector(
    "main:has([data-today-widget]:nth-of-type(6)):not(:has([data-today-widget][data-loading]))",
  );
  // Until the app is quiet: writes the arrival makes and the reads they cause count too.
  let seen = -1;
  while (seen !== requests.length) {
    seen = requests.length;
    await page.waitForTimeout(700);
  }
  page.off("requestfinished", onFinished);

  const total = requests.reduce((sum, r) => sum + r.bytes, 0);
  console.log(
    `one fresh arrival: ${requests.length} host requests, ${(total / 1024).toFixed(1)} KB answered (ms after the click)`,
  );
  const reads = new Map();
  for (const { command, timing, statements, bytes } of requests.sort(
    (a, b) => a.timing.startTime - b.timing.startTime,
  )) {
    const start = timing.startTime - clicked;
    console.log(
      `  ${start.toFixed(0).padStart(5)} +${timing.responseEnd.toFixed(0).padStart(4)}  ${(bytes / 1024).toFixed(1).padStart(7)} KB  ${command} ×${statements.length}  ${statements
        .map((st) => (st.sql ?? "").replace(/\s+/g, " ").trim().slice(0, 60))
        .join(" | ")
        .slice(0, 160)}`,
    );
    for (const statement of statements) {
      if (command === "db_query" || command === "db_query_batch")
        reads.set(statement.sql + JSON.stringify(statement.params), statement);
    }
  }

  const timed = [];
  for (const statement of reads.values()) {
    let best = Infinity;
    let rows = 0;
    for (let i = 0; i < runs; i += 1) {
      const started = performance.now();
      rows = (
        await host.bridge("db_query", {
          sql: statement.sql,
          params: statement.params ?? [],
        })
      ).length;
      best = Math.min(best, performance.now() - started);
    }
    let plan = [];
    try {
      plan = await host.bridge("db_query", {
        sql: `EXPLAIN QUERY PLAN ${statement.sql}`,
        params: statement.params ?? [],
      });
    } catch (failure) {
      plan = [{ detail: `(no plan: ${failure.message})` }];
    }
    timed.push({ statement, best, rows, plan });
  }
  timed.sort((a, b) => b.best - a.best);
  console.log(
    `\n${timed.length} distinct reads, alone through the bridge, best of ${runs} (ms):`,
  );
  for (const { statement, best, rows, plan } of timed) {
    console.log(
      `\n${best.toFixed(1).padStart(7)} ms  ${rows} rows  ${statement.sql.replace(/\s+/g, " ").slice(0, 400)}`,
    );
    console.log(
      `           params ${JSON.stringify(statement.params ?? []).slice(0, 200)}`,
    );
    for (const step of plan) console.log(`           ${step.detail}`);
  }
  console.log(`\nmachine load ${loadavg()[0].toFixed(1)}`);
} finally {
  await app.close();
}
