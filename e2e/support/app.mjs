// The whole application as the suites start it: the real host in browser mode, Chromium on
// its address, and where sign-in matters the reference server on a free port.
import { after, before } from "node:test";
import { openBrowser } from "./browser.mjs";
import { ru } from "./catalogue.mjs";
import { startHost, startSignedInHost } from "./host.mjs";
import { startModelStandIn } from "./modelStandIn.mjs";
import { gate, layout } from "./page.mjs";
import { startServer } from "./server.mjs";
import { startTelegramSignIn } from "./signin.mjs";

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
export async function openAppWithServer({ ai } = {}) {
  const host = await startHost();
  const server = await startServer({ allowedOrigins: [host.origin], ai });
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
 * The application signed in as `name` to a reference server whose assistant is the model
 * stand-in (`model`), through the server's own Telegram confirmation page (a local server has no
 * bot, so no welcome to one follows).
 */
export async function openAppWithAssistant(name) {
  const model = await startModelStandIn();
  const app = await openAppWithServer({ ai: { base_url: model.url, model: "stand-in" } });
  const { browser, page } = app;
  await gate(page, "signed_out").waitFor();
  const { confirmation } = await startTelegramSignIn({ browser, page });
  let confirm = await confirmation;
  if (!confirm) {
    [confirm] = await Promise.all([
      browser.context.waitForEvent("page"),
      page.getByRole("button", { name: ru.auth.tg.openAgainLocal }).click(),
    ]);
  }
  await confirm.waitForLoadState();
  await confirm.locator("#name").fill(name);
  await confirm.getByRole("button", { name: "Yes, sign in" }).click();
  await layout(page).waitFor();
  await confirm.close();
  return {
    ...app,
    model,
    async close() {
      await app.close();
      await model.close();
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
