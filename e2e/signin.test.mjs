// Sign-in end to end: the real host in browser mode, the real reference server on a free port,
// the server's own Telegram confirmation page, a real SQLCipher file per account, and account
// deletion through the account page.
import assert from "node:assert/strict";
import { readdir } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { appForSuite, openAppWithServer } from "./support/app.mjs";
import { ru } from "./support/catalogue.mjs";
import { accountHash } from "./support/host.mjs";
import { databaseKey } from "./support/keyring.mjs";
import { gate, layout } from "./support/page.mjs";
import { startTelegramSignIn } from "./support/signin.mjs";

/** Signs in through the confirmation page as the Telegram user `name`. */
async function signInAs({ host, browser, page }, name) {
  await gate(page, "signed_out").waitFor();
  const button = page.getByRole("button", { name: ru.auth.tg.signIn });
  assert.ok(await button.isDisabled(), "disabled until both boxes are ticked");
  const { confirmation } = await startTelegramSignIn({ browser, page });
  const code = (await page.locator("[data-confirm-code]").innerText()).trim();
  let confirm = await confirmation;
  if (!confirm) {
    // A blocked automatic tab: the waiting screen's button opens it with a user gesture.
    [confirm] = await Promise.all([
      browser.context.waitForEvent("page"),
      page.getByRole("button", { name: ru.auth.tg.openAgainLocal }).click(),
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

async function signOut({ host, page }) {
  await page.getByRole("button", { name: ru.auth.signOut }).first().click();
  await gate(page, "signed_out").waitFor();
  assert.equal(await host.bridge("session_get"), null);
}

describe("sign-in with the reference server", () => {
  let opened;
  let host;
  let server;
  let browser;
  let page;

  before(async () => {
    opened = await openAppWithServer();
    ({ host, server, browser, page } = opened);
  });

  after(async () => {
    await opened?.close();
  });

  const app = () => ({ host, browser, page });

  const marker = async () =>
    host.bridge("db_query", { sql: "SELECT value FROM settings WHERE key = 'e2e.marker'", params: [] });

  const databaseFiles = async () =>
    (await readdir(join(host.dataHome, "com.dovrik.app"), { recursive: true }).catch(() => []))
      .filter((f) => /dovrik_[0-9a-f]{16}\.db$/.test(f));

  let alice;

  it("against the local server the screen says its confirmation page opens, not a bot", async () => {
    await gate(page, "signed_out").waitFor();
    await page.getByText(ru.auth.tg.hintLocal).waitFor();
    assert.equal(await page.getByText(ru.auth.tg.hint).count(), 0);
  });

  it("a first Telegram sign-in confirmed on the server's page opens an empty app", async () => {
    alice = await signInAs(app(), "alice");
    assert.ok(alice?.google_sub, "session stored");
    assert.ok(alice.refresh_token && alice.device_id);
    // The local server has no bot: no welcome to one, and nothing promised.
    assert.equal(await page.getByRole("dialog", { name: ru.auth.welcome.title }).count(), 0);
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
    // This build names no Google client: linking is disabled and the card says why.
    assert.ok(await page.getByRole("button", { name: ru.account.login.linkGoogle }).isDisabled());
    assert.ok(await page.getByText(ru.account.login.googleNotConfigured).isVisible());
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
    await signOut(app());
    const again = await signInAs(app(), "alice");
    assert.equal(again.google_sub, alice.google_sub);
    assert.notEqual(again.refresh_token, alice.refresh_token);
    assert.equal(await page.getByRole("dialog").count(), 0, "no welcome for a known account");
    assert.deepEqual(await marker(), [{ value: JSON.stringify("alice") }]);
  });

  it("a different user gets a different database", async () => {
    await signOut(app());
    const bob = await signInAs(app(), "bob");
    assert.notEqual(bob.google_sub, alice.google_sub);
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

describe("account deletion with the reference server", () => {
  const app = appForSuite(openAppWithServer);

  /** The account files below the application data folder, as paths relative to it. */
  const appFiles = async () =>
    (await readdir(join(app.host.dataHome, "com.dovrik.app"), { recursive: true }))
      .filter((f) => f.includes("dovrik_"))
      .sort();

  it("deleting one of two accounts removes it on the server and here, the other's data stays", async () => {
    const { host, server, page } = app;
    const firstSignIn = async (name) => {
      return signInAs(app, name);
    };
    const carol = await firstSignIn("carol");
    await host.bridge("db_backup", { reason: "e2e" });
    await signOut(app);
    const dave = await firstSignIn("dave");
    await signOut(app);
    assert.equal((await signInAs(app, "carol")).google_sub, carol.google_sub);

    const [carolHash, daveHash] = [carol, dave].map((s) => accountHash(s.google_sub));
    const initial = await appFiles();
    const carolFiles = initial.filter((f) => f.includes(carolHash));
    const daveFiles = initial.filter((f) => f.includes(daveHash));
    assert.ok(carolFiles.includes(join("data", `dovrik_${carolHash}.db`)), initial.join("\n"));
    assert.ok(carolFiles.filter((f) => f.startsWith("backups")).length >= 2, "per-day and manual backups");
    assert.ok(daveFiles.includes(join("data", `dovrik_${daveHash}.db`)), initial.join("\n"));
    assert.ok(daveFiles.some((f) => f.startsWith("backups")), initial.join("\n"));
    assert.ok(await databaseKey(carolHash));
    assert.ok(await databaseKey(daveHash));

    // The account page's own call carries the live access token the server must stop honouring.
    const meCall = page.waitForRequest((r) => r.method() === "GET" && new URL(r.url()).pathname === "/me");
    await page.getByRole("link", { name: ru.nav.account, exact: true }).click();
    const { authorization } = (await meCall).headers();
    const me = () => fetch(`${server.origin}/me`, { headers: { authorization } });
    assert.equal((await me()).status, 200);
    const { refresh_token } = await host.bridge("session_get");

    await page.getByRole("button", { name: ru.data.deleteButton }).click();
    const dialog = page.getByRole("dialog", { name: ru.data.deleteTitle });
    const word = dialog.getByLabel(ru.data.deleteConfirmLabel.replace("{word}", ru.data.deleteWord));
    const confirm = dialog.getByRole("button", { name: ru.data.deleteRun });
    await word.fill(ru.data.deleteWord.slice(0, -1));
    assert.ok(await confirm.isDisabled(), "only the whole word confirms");
    await word.fill(` ${ru.data.deleteWord.toLocaleLowerCase()} `);
    await confirm.click();
    await gate(page, "signed_out").waitFor();
    await page.getByText(ru.data.deleted).waitFor();
    assert.equal(await host.bridge("session_get"), null);

    assert.equal((await me()).status, 401);
    const refreshed = await fetch(`${server.origin}/auth/refresh`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ refresh: refresh_token }),
    });
    assert.equal(refreshed.status, 401);

    const remaining = await appFiles();
    assert.deepEqual(remaining.filter((f) => f.includes(carolHash)), []);
    assert.deepEqual(remaining.filter((f) => f.includes(daveHash)), daveFiles);
    assert.equal(await databaseKey(carolHash), null);
    assert.ok(await databaseKey(daveHash));
    assert.deepEqual(app.browser.errors, []);
  });
});
