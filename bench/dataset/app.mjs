// The application as the benchmarks measure it: a signed-in account whose database holds the
// ten-year life, ending on the browser's today. DOVRIK_BENCH_YEARS (1 … 10, default 10) cuts it
// to its last years with the same present (span.mjs), for measuring growth.
import { openSignedInApp } from "../../e2e/support/app.mjs";
import { defaultTimeZone } from "../../e2e/support/browser.mjs";
import { startSignedInHost } from "../../e2e/support/host.mjs";
import { generateLife, lifeCounts, todayIn, writeLife } from "./index.mjs";
import { lastYears } from "./span.mjs";

/** The years of life the benchmarks write: DOVRIK_BENCH_YEARS, or ten. */
export function benchYears() {
  const years = Number(process.env.DOVRIK_BENCH_YEARS ?? 10);
  if (!Number.isInteger(years) || years < 1 || years > 10)
    throw new Error(`DOVRIK_BENCH_YEARS must be 1 … 10, not ${process.env.DOVRIK_BENCH_YEARS}`);
  return years;
}

async function writeTenYears(bridge) {
  const years = benchYears();
  const life = lastYears(generateLife({ today: todayIn(defaultTimeZone) }), years);
  const started = performance.now();
  await writeLife(bridge, life);
  const counts = lifeCounts(life);
  const rows = Object.values(counts).reduce((sum, c) => sum + c.rows, 0);
  console.log(`${years}-year life: ${rows} rows written in ${((performance.now() - started) / 1000).toFixed(1)} s`);
  return { life, counts };
}

/** Browser mode with the layout on screen in Chromium (`options` as openSignedInApp's). */
export async function openAppWithLife(label, options) {
  const app = await openSignedInApp(label, options);
  try {
    const written = await writeTenYears(app.host.bridge);
    // The rows went in behind the page's back, after it had opened on its first section.
    await app.page.reload();
    return { ...app, ...written };
  } catch (failure) {
    await app.close();
    throw failure;
  }
}

/**
 * The host alone in browser mode, its account database opened and filled, no page loaded
 * (`options` as startHost's: a `dataHome` of the caller's outlives the host).
 */
export async function startHostWithLife(label, options) {
  const host = await startSignedInHost(label, options);
  try {
    const opened = await host.bridge("db_open", { googleSub: host.session.google_sub });
    if (opened.status !== "ok") throw new Error(`db_open: ${JSON.stringify(opened)}`);
    return { ...host, ...(await writeTenYears(host.bridge)) };
  } catch (failure) {
    await host.stop();
    throw failure;
  }
}
