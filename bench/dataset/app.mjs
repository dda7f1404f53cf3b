// The application as the page benchmarks measure it: a signed-in account in browser mode whose
// database holds the ten-year life, ending on the browser's today.
import { openSignedInApp } from "../../e2e/support/app.mjs";
import { defaultTimeZone } from "../../e2e/support/browser.mjs";
import { generateLife, lifeCounts, todayIn, writeLife } from "./index.mjs";

export async function openAppWithLife(label, options) {
  const life = generateLife({ today: todayIn(defaultTimeZone) });
  const app = await openSignedInApp(label, options);
  try {
    const started = performance.now();
    await writeLife(app.host.bridge, life);
    const counts = lifeCounts(life);
    const rows = Object.values(counts).reduce((sum, c) => sum + c.rows, 0);
    console.log(`ten-year life: ${rows} rows written in ${((performance.now() - started) / 1000).toFixed(1)} s`);
    return { ...app, life, counts };
  } catch (failure) {
    await app.close();
    throw failure;
  }
}
