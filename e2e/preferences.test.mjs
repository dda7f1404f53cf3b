// Theme and language are per-installation preferences: they survive a reload.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openSignedInApp } from "./support/app.mjs";

describe("display preferences", () => {
  let app;
  let browser;

  before(async () => {
    app = await openSignedInApp("prefs");
    ({ browser } = app);
  });

  after(async () => {
    await app?.close();
  });

  it("starts in Russian from the Moscow time zone", async () => {
    assert.equal(await browser.page.locator("html").getAttribute("lang"), "ru");
  });

  it("the dark theme applies at once and after a reload", async () => {
    const page = browser.page;
    await page.getByRole("radio", { name: "Тёмная" }).click();
    assert.match((await page.locator("html").getAttribute("class")) ?? "", /\bdark\b/);
    await page.reload();
    await page.getByRole("navigation", { name: "Главное меню" }).waitFor();
    assert.match((await page.locator("html").getAttribute("class")) ?? "", /\bdark\b/);
    assert.ok(await page.getByRole("radio", { name: "Тёмная" }).isChecked());
  });

  it("choosing English reloads into English and stays there", async () => {
    const page = browser.page;
    await page.getByRole("button", { name: "Language / Язык / Język" }).click();
    await Promise.all([
      page.waitForEvent("load"),
      page.getByRole("menuitemradio", { name: "English" }).click(),
    ]);
    await page.getByRole("navigation", { name: "Main menu" }).waitFor();
    assert.equal(await page.locator("html").getAttribute("lang"), "en");
    await page.reload();
    await page.getByRole("navigation", { name: "Main menu" }).waitFor();
    assert.ok(await page.getByRole("link", { name: /Today/ }).first().isVisible());
  });
});
