// Theme and language are per-installation preferences: they survive a reload.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openSignedInApp } from "./support/app.mjs";
import { loadCatalogue, ru } from "./support/catalogue.mjs";

const en = await loadCatalogue("en");
const catalogues = { ru, en, pl: await loadCatalogue("pl"), de: await loadCatalogue("de") };
const names = { ru: "Русский", en: "English", pl: "Polski", de: "Deutsch" };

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

  it("choosing English switches in place, keeps typed text and stays after a reload", async () => {
    const page = browser.page;
    await page.getByRole("link", { name: ru.nav.account, exact: true }).click();
    await page.getByLabel(ru.account.feedback.label).fill("unsaved draft");
    let loads = 0;
    page.on("load", () => (loads += 1));
    await page.getByRole("button", { name: "Language / Язык / Język" }).click();
    await page.getByRole("menuitemradio", { name: "English" }).click();
    await page.getByRole("navigation", { name: "Main menu" }).waitFor();
    assert.equal(loads, 0, "no reload");
    assert.equal(await page.locator("html").getAttribute("lang"), "en");
    assert.equal(await page.getByLabel(en.account.feedback.label).inputValue(), "unsaved draft");
    assert.equal(new URL(page.url()).pathname, "/account");
    assert.equal(await page.evaluate(() => localStorage.getItem("dovrik.locale")), "en");
    await page.reload();
    await page.getByRole("navigation", { name: "Main menu" }).waitFor();
    assert.ok(await page.getByRole("link", { name: /Today/ }).first().isVisible());
  });

  it("at the smallest window every sidebar label fits in all four languages; German says Strg", async () => {
    const page = browser.page;
    await page.setViewportSize({ width: 1024, height: 680 });
    try {
      for (const [code, texts] of Object.entries(catalogues)) {
        await page.getByRole("button", { name: "Language / Язык / Język" }).click();
        await page.getByRole("menuitemradio", { name: names[code] }).click();
        const nav = page.getByRole("navigation", { name: texts.nav.menu });
        await nav.waitFor();
        assert.equal(await page.locator("html").getAttribute("lang"), code);
        const cut = await nav.locator("a span:first-of-type").evaluateAll((labels) =>
          labels
            .filter(
              (label) =>
                label.scrollWidth > label.clientWidth ||
                label.clientHeight > 1.5 * parseFloat(getComputedStyle(label).lineHeight),
            )
            .map((label) => label.textContent),
        );
        assert.deepEqual(cut, [], `${code}: labels cut`);
        const hint = await nav.getByRole("link", { name: texts.nav.habits, exact: true }).locator("kbd").textContent();
        assert.equal(hint, `${texts.shortcuts.ctrl}+4`);
      }
      assert.equal(catalogues.de.shortcuts.ctrl, "Strg");
    } finally {
      await page.setViewportSize({ width: 1280, height: 800 });
    }
  });
});
