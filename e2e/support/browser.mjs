// Debian's Chromium through playwright-core, with a fresh profile per launch.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

export const chromiumArgs = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--disable-quic",
  "--no-first-run",
];

/** The zone the browser runs in unless a test asks for another; the interface's local day. */
export const defaultTimeZone = "Europe/Moscow";

/** Today's `YYYY-MM-DD` in the browser's zone, which for hours every night is not this process's. */
export const browserToday = () =>
  new Date().toLocaleDateString("en-CA", { timeZone: defaultTimeZone });

export async function openBrowser({
  locale = "ru-RU",
  timezoneId = defaultTimeZone,
  colorScheme = "light",
  viewport = { width: 1280, height: 900 },
  // The page's content security policy admits only the configured API servers; a test server
  // on a free port needs it lifted.
  bypassCSP = false,
} = {}) {
  const profile = await mkdtemp(join(tmpdir(), "dovrik-e2e-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    // The fresh profile folder is the user data dir: playwright passes it to Chromium itself.
    args: chromiumArgs,
    locale,
    timezoneId,
    colorScheme,
    viewport,
    bypassCSP,
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  return {
    context,
    page,
    errors,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
