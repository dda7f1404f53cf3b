// The whole application as the suites start it: the real host in browser mode, Chromium on
// its address, and where sign-in matters the reference server on a free port.
import { after, before } from "node:test";
import { openBrowser } from "./browser.mjs";
import { startHost, startSignedInHost } from "./host.mjs";
import { layout } from "./page.mjs";
import { startServer } from "./server.mjs";

/**
 * A signed-in account (a session stored in the keyring) with the layout on screen.
 * `browser` takes the options of openBrowser.
 */
export async function openSignedInApp(label, { browser: browserOptions } = {}) {
  const host = await startSignedInHost(label);
  let browser;
  try {
    browser = await openBrowser(browserOptions);
    // The token visit sets the access cookie.
    await browser.page.goto(host.url);
    await layout(browser.page).waitFor();
  } catch (failure) {
    await browser?.close();
    await host.stop();
    throw failure;
  }
  return {
    host,
    browser,
    page: browser.page,
    session: host.session,
    async close() {
      await browser.close();
      await host.stop();
    },
  };
}

/** A host, a reference server and a browser page pointed at both, with no stored session. */
export async function openAppWithServer() {
  const host = await startHost();
  const server = await startServer({ allowedOrigins: [host.origin] });
  const browser = await openBrowser({ bypassCSP: true });
  await host.bridge("session_clear");
  // The token visit sets the access cookie; the second visit names the test server.
  await browser.page.goto(host.url);
  await browser.page.goto(`${host.origin}/?api=${encodeURIComponent(server.origin)}`);
  return {
    host,
    server,
    browser,
    page: browser.page,
    async close() {
      await browser.close();
      await server.remove();
      await host.stop();
    },
  };
}

/**
 * Opens the application with `open` before the suite's first test and closes it after its
 * last; the returned object is filled in by then.
 */
export function appForSuite(open) {
  const app = {};
  before(async () => Object.assign(app, await open()));
  after(async () => app.close?.());
  return app;
}
