// The start gate against the real host: a real SQLCipher file, a real keyring, real Chromium.
import assert from "node:assert/strict";
import { readdir } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { openBrowser } from "./support/browser.mjs";
import { accountHash, startHost, testSession } from "./support/host.mjs";
import { damageStoredSession, forgetDatabaseKey } from "./support/keyring.mjs";
import { gate, layout } from "./support/page.mjs";

/** The layout of a signed-in account (preview mode shows the layout without one). */
const signedInLayout = async (page, session) => {
  await layout(page).waitFor();
  await page.getByText(session.email).waitFor();
};

describe("start gate", () => {
  let host;
  let browser;

  before(async () => {
    host = await startHost();
    browser = await openBrowser();
  });

  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  /** Signs a new account in, then loses its database key: the cannot-open-data screen. */
  async function keyMissingScreen(label) {
    const session = testSession(label);
    await host.bridge("session_set", { session });
    await browser.page.goto(host.url);
    await signedInLayout(browser.page, session);
    await forgetDatabaseKey(session);
    await browser.page.reload();
    await gate(browser.page, "db_key_missing").waitFor();
    return session;
  }

  it("shows one steady frame from the first paint until the first screen", async () => {
    // Every change of the document is checked: once the page's frame exists, some screen is
    // always there (the frame, a gate screen other than loading, or the layout).
    await browser.page.addInitScript(() => {
      const record = { sawFrame: false, blanks: 0 };
      window.__dovrikStartFrame = record;
      const check = () => {
        const frame = document.getElementById("start-frame");
        if (frame) record.sawFrame = true;
        if (!record.sawFrame || frame) return;
        const screen = document.querySelector(
          "nav[aria-label], [data-start-status]:not([data-start-status=loading])",
        );
        if (!screen) record.blanks += 1;
      };
      new MutationObserver(check).observe(document, { subtree: true, childList: true, attributes: true });
    });
    const firstScreens = [
      ["signed out", async () => host.bridge("session_clear"), (page) => gate(page, "signed_out")],
      [
        "signed in",
        async () => host.bridge("session_set", { session: testSession("frame") }),
        (page) => layout(page),
      ],
    ];
    for (const [name, arrange, screen] of firstScreens) {
      await arrange();
      await browser.page.goto(host.url);
      await screen(browser.page).waitFor();
      await browser.page.locator("#start-frame").waitFor({ state: "detached" });
      const record = await browser.page.evaluate(() => window.__dovrikStartFrame);
      assert.deepEqual(record, { sawFrame: true, blanks: 0 }, name);
    }
  });

  it("without a session shows the signed-out screen", async () => {
    await host.bridge("session_clear");
    await browser.page.goto(host.url);
    await gate(browser.page, "signed_out").waitFor();
    assert.ok(await browser.page.getByRole("heading", { name: "Вход в Dovrik" }).isVisible());
  });

  it("with a stored session boots to the layout, offline when the server is away", async () => {
    const session = testSession("boot");
    await host.bridge("session_set", { session });
    await browser.page.goto(host.url);
    await signedInLayout(browser.page, session);
    assert.ok(await browser.page.getByText("Нет связи — приложение работает офлайн.").isVisible());
    const files = await readdir(join(host.dataHome, "com.dovrik.app"), { recursive: true }).catch(() => []);
    assert.ok(
      files.some((f) => f.endsWith(`dovrik_${accountHash(session.google_sub)}.db`)),
      `database file created (${files.join(", ")})`,
    );
    assert.deepEqual(browser.errors, []);
  });

  it("with the key entry deleted offers start over, which leads into an empty app", async () => {
    const session = await keyMissingScreen("nokey");
    const page = browser.page;
    assert.ok(await page.getByRole("heading", { name: "Не удалось открыть ваши данные" }).isVisible());
    // Restoring opens the import dialog; closing it returns to the screen.
    await page.getByRole("button", { name: "Восстановить из экспорта" }).click();
    await page.getByRole("dialog", { name: "Импорт данных" }).waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("dialog").waitFor({ state: "detached" });

    await page.getByRole("button", { name: "Начать заново" }).click();
    await signedInLayout(page, session);
    const rows = await host.bridge("db_query", { sql: "SELECT count(*) AS n FROM settings", params: [] });
    assert.deepEqual(rows, [{ n: 0 }]);
  });

  it("a failing start shows the host's text, and Retry runs the whole start again", async () => {
    await damageStoredSession();
    const page = browser.page;
    await page.goto(host.url);
    await gate(page, "db_error").waitFor();
    assert.ok(await page.getByRole("heading", { name: "Не удалось обновить базу данных" }).isVisible());
    assert.equal((await page.locator("pre").innerText()).trim(), "ключ в хранилище повреждён");

    // Clearing through the host removes the damaged entry too, so no later test can read it.
    await host.bridge("session_clear");
    const session = testSession("retry");
    await host.bridge("session_set", { session });
    await page.getByRole("button", { name: "Повторить" }).click();
    await signedInLayout(page, session);
  });

  it("sign-out from the cannot-open-data screen clears the session", async () => {
    await keyMissingScreen("signout");
    await browser.page.getByRole("button", { name: "Выйти" }).click();
    await gate(browser.page, "signed_out").waitFor();
    assert.equal(await host.bridge("session_get"), null);
  });
});
