// Page helpers shared by the suites: the application layout, the gate screens, addresses, and
// waiting for a database write that the screen already shows.
import { ru } from "./catalogue.mjs";

/** The sidebar of the application layout, named in the catalogue's language. */
export const layout = (page, texts = ru) => page.getByRole("navigation", { name: texts.nav.menu });

/** A full-window gate screen by its start status ("signed_out", "db_key_missing" …). */
export const gate = (page, status) => page.locator(`[data-start-status="${status}"]`);

export async function waitForPath(page, path) {
  await page.waitForFunction((expected) => location.pathname === expected, path);
}

/** Retries `check` until it passes: the screen may redraw before its write reaches the file. */
export async function eventually(check, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      return await check();
    } catch (failure) {
      if (Date.now() > end) throw failure;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
}
