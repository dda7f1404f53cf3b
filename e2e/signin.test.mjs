// Sign-in end to end: the real host in browser mode, the real reference server on a free port,
// the server's own Telegram confirmation page, a real SQLCipher file per account.
import assert from "node:assert/strict";
import { readFile, readdir } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { openBrowser } from "./support/browser.mjs";
import { accountHash, startHost } from "./support/host.mjs";
import { startServer } from "./support/server.mjs";

const ru = JSON.parse(
  await readFile(new URL("../client/shell/locales/ru.json", import.meta.url), "utf8"),
);

const layout = (page) => page.getByRole("navigation", { name: ru.nav.menu });
const gate = (page, status) => page.locator(`[data-start-status="${status}"]`);

describe("sign-in with the reference server", () => {
  let host;
  let server;
  let browser;
  let page;

  before(async () => {
    host = await startHost();
    server = await startServer({ allowedOrigins: [host.origin] });
    browser = await openBrowser({ bypassCSP: true });
    page = browser.page;
    await host.bridge("session_clear");
    // The token visit sets the access cookie; the second visit names the test server.
    await page.goto(host.url);
    await page.goto(`${host.origin}/?api=${encodeURIComponent(server.origin)}`);
  });

  after(async () => {
    await browser?.close();
    await server?.remove();
    await host?.stop();
  });

  /** Signs in through the confirmation page as the Telegram user `name`. */
  async function signInAs(name) {
    await gate(page, "signed_out").waitFor();
    const button = page.getByRole("button", { name: ru.auth.tg.signIn });
    assert.ok(await button.isDisabled(), "disabled until both boxes are ticked");
    await page.getByLabel(ru.auth.age18).check();
    await page.getByLabel(ru.auth.acceptTerms).check();
    const opened = browser.context.waitForEvent("page", { timeout: 5_000 }).catch(() => null);
    await button.click();
    await page.getByRole("heading", { name: ru.auth.tg.waitTitle }).waitFor();
    const code = (await page.locator("[data-confirm-code]").innerText()).trim();
    let confirm = await opened;
    if (!confirm) {
      // A blocked automatic tab: the waiting screen's button opens it with a user gesture.
      [confirm] = await Promise.all([
        browser.context.waitForEvent("page"),
        page.getByRole("button", { name: ru.auth.tg.openAgain }).click(),
      ]);
    }
    await confirm.waitForLoadState();
    assert.ok((await confirm.locator(".code").innerText()).includes(code), "same code on both");
    await confirm.locator("#name").fill(name);
    await confirm.getByRole("button", { name: "Yes, sign in" }).click();
    // A modal welcome dialog hides the layout from the accessibility tree, so look at the markup.
    await page.locator(`nav[aria-label="${ru.nav.menu}"]`).waitFor();
    await confirm.close();
    return host.bridge("session_get");
  }

  async function signOut() {
    await page.getByRole("button", { name: ru.auth.signOut }).first().click();
    await gate(page, "signed_out").waitFor();
    assert.equal(await host.bridge("session_get"), null);
  }

  const marker = async () =>
    host.bridge("db_query", { sql: "SELECT value FROM settings WHERE key = 'e2e.marker'", params: [] });

  const databaseFiles = async () =>
    (await readdir(join(host.dataHome, "com.dovrik.app"), { recursive: true }).catch(() => []))
      .filter((f) => /dovrik_[0-9a-f]{16}\.db$/.test(f));

  let alice;

  it("a first Telegram sign-in confirmed on the server's page opens an empty app", async () => {
    alice = await signInAs("alice");
    assert.ok(alice?.google_sub, "session stored");
    assert.ok(alice.refresh_token && alice.device_id);
    await page.getByRole("dialog", { name: ru.auth.welcome.title }).waitFor();
    await page.getByRole("button", { name: ru.auth.welcome.ok }).click();
    await page.getByRole("dialog").waitFor({ state: "detached" });
    assert.deepEqual(await marker(), []);
    assert.ok((await databaseFiles()).some((f) => f.endsWith(`dovrik_${accountHash(alice.google_sub)}.db`)));
    await host.bridge("db_execute", {
      sql: "INSERT INTO settings (key, value) VALUES ('e2e.marker', ?)",
      params: [JSON.stringify("alice")],
    });
    assert.deepEqual(browser.errors, []);
  });

  it("the account page shows the sign-in methods and sends feedback", async () => {
    await page.getByRole("link", { name: ru.nav.account, exact: true }).click();
    await page.getByRole("heading", { name: ru.account.login.title }).waitFor();
    assert.ok(await page.getByText(ru.account.login.on).isVisible());
    assert.ok(await page.getByRole("button", { name: ru.account.login.linkGoogle }).isVisible());
    const send = page.getByRole("button", { name: ru.account.feedback.send });
    await page.getByLabel(ru.account.feedback.label).fill("  ok ");
    assert.ok(await send.isDisabled(), "three characters at least");
    await page.getByLabel(ru.account.feedback.label).fill("The week view is slow");
    await send.click();
    await page.getByText(ru.account.feedback.sent).waitFor();
    assert.equal(await page.getByLabel(ru.account.feedback.label).inputValue(), "");
    await page.getByRole("link", { name: ru.nav.today, exact: true }).click();
  });

  it("signing out and in again as the same user reaches the same data", async () => {
    await signOut();
    const again = await signInAs("alice");
    assert.equal(again.google_sub, alice.google_sub);
    assert.notEqual(again.refresh_token, alice.refresh_token);
    assert.equal(await page.getByRole("dialog").count(), 0, "no welcome for a known account");
    assert.deepEqual(await marker(), [{ value: JSON.stringify("alice") }]);
  });

  it("a different user gets a different database", async () => {
    await signOut();
    const bob = await signInAs("bob");
    assert.notEqual(bob.google_sub, alice.google_sub);
    await page.getByRole("button", { name: ru.auth.welcome.ok }).click();
    assert.deepEqual(await marker(), []);
    assert.equal((await databaseFiles()).length, 2);
  });

  it("with the server stopped the stored session starts offline with the note", async () => {
    const stored = await host.bridge("session_get");
    await server.stop();
    await page.reload();
    await layout(page).waitFor();
    await page.getByText(ru.auth.offline).waitFor();
    assert.deepEqual(await host.bridge("session_get"), stored, "the session survives");
  });
});
