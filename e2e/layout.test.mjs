// The application frame in a real browser against the real host: sidebar pages, shortcuts,
// the quick-navigation palette, photos and theme, and the narrow-window menu.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openSignedInApp } from "./support/app.mjs";
import { ru } from "./support/catalogue.mjs";
import { layout as sidebar, waitForPath } from "./support/page.mjs";
import { insertRows } from "./support/seed.mjs";

const sections = [
  { id: "today", path: "/" },
  { id: "goals", path: "/goals" },
  { id: "tasks", path: "/tasks" },
  { id: "habits", path: "/habits" },
  { id: "health", path: "/health" },
  { id: "finance", path: "/finance" },
  { id: "calendar", path: "/calendar" },
  { id: "business", path: "/business" },
  { id: "support", path: "/support" },
  { id: "account", path: "/account" },
].map((section) => ({ ...section, label: ru.nav[section.id] }));

const todayMottos = Array.from({ length: 12 }, (_, i) => ru.hero[`q${i + 1}`]);

const pathOf = (page) => new URL(page.url()).pathname;
const heading = (page) => page.locator("main h1");
const motto = (page) => page.locator("[data-motto]");
const hero = (page) => page.locator("[data-page-key]");

describe("application frame", () => {
  let app;
  let host;
  let browser;
  let page;

  before(async () => {
    app = await openSignedInApp("layout");
    ({ host, browser, page } = app);
    // Before the first palette search, so that the palette's cached read already holds it.
    const now = "2025-01-10T09:00:00.000Z";
    await insertRows(host.bridge, "goals", [
      { id: "g-palette", parent_id: null, level: "month", area: "health", status: "active", goal_type: "classic",
        title: "Бегать по утрам", due_date: "2025-12-31", created_at: now, updated_at: now },
    ]);
  });

  after(async () => {
    await app?.close();
  });

  it("opens every sidebar page with its title, active mark, photo and motto", async () => {
    for (const section of sections) {
      await sidebar(page).getByRole("link", { name: section.label, exact: true }).click();
      await waitForPath(page, section.path);
      if (section.id === "support") {
        // The Companion page's warning holds the page until it is acknowledged, once.
        const warning = page.getByRole("dialog", { name: ru.support.warningTitle });
        await warning.getByRole("button", { name: ru.support.warningOk }).click();
        await warning.waitFor({ state: "detached" });
      }
      await heading(page).filter({ hasText: section.label }).waitFor();
      if (section.id === "health") {
        // Without a profile its dialog opens by itself once; the page is behind it.
        await page.getByRole("dialog").waitFor();
        await page.keyboard.press("Escape");
        await page.getByRole("dialog").waitFor({ state: "detached" });
      }
      const current = sidebar(page).locator('[aria-current="page"]');
      assert.equal(await current.count(), 1, `${section.id}: one active item`);
      assert.equal((await current.innerText()).split("\n")[0].trim(), section.label);
      assert.equal(await hero(page).getAttribute("data-page-key"), section.id);
      const line = await motto(page).innerText();
      if (section.id === "today") assert.ok(todayMottos.includes(line), line);
      else assert.equal(line, ru.hero[section.id]);
    }
    assert.deepEqual(browser.errors, []);
  });

  it("opens on Today with no section marked as coming soon", async () => {
    await page.goto(`${host.origin}/`);
    await waitForPath(page, "/");
    await heading(page).filter({ hasText: ru.nav.today }).waitFor();
    const descriptionOf = (label) =>
      sidebar(page)
        .getByRole("link", { name: label, exact: true })
        .evaluate((link) => {
          const id = link.getAttribute("aria-describedby");
          return id ? document.getElementById(id)?.textContent ?? "" : null;
        });
    for (const section of sections) {
      assert.equal(await descriptionOf(section.label), null, section.id);
    }
  });

  it("serves a background photo for every page key and the sign-in screen", async () => {
    const keys = [...sections.map((s) => s.id), "journal", "relationships", "friends", "travel", "login"];
    for (const key of keys) {
      const response = await page.request.get(`${host.origin}/bg/${key}.webp`);
      assert.equal(response.status(), 200, key);
      assert.equal(response.headers()["content-type"], "image/webp", key);
    }
  });

  it("an unknown journal uses the journal photo and motto", async () => {
    await page.goto(`${host.origin}/journal/no-such-journal`);
    await sidebar(page).waitFor();
    assert.equal(await hero(page).getAttribute("data-page-key"), "journal");
    assert.equal(await motto(page).innerText(), ru.hero.journal);
  });

  it("an unknown address lands on Today", async () => {
    await page.goto(`${host.origin}/no/such/page`);
    await waitForPath(page, "/");
    await heading(page).filter({ hasText: ru.nav.today }).waitFor();
  });

  it("Ctrl+digit goes to the numbered item; Ctrl+0 and Ctrl+Shift+1 do nothing", async () => {
    await page.keyboard.press("Control+2");
    await waitForPath(page, "/goals");
    await page.keyboard.press("Control+9");
    await waitForPath(page, "/support");
    await heading(page).filter({ hasText: ru.nav.support }).waitFor();
    await page.keyboard.press("Control+0");
    await page.keyboard.press("Control+Shift+Digit1");
    await page.waitForTimeout(200);
    assert.equal(pathOf(page), "/support");
  });

  it("Ctrl+N dispatches dovrik:create once per press and suppresses the browser's action", async () => {
    await page.evaluate(() => {
      window.__creates = [];
      window.addEventListener("dovrik:create", () => window.__creates.push(true));
      window.addEventListener("keydown", (event) => {
        if (event.code === "KeyN") window.__createPrevented = event.defaultPrevented;
      });
    });
    await page.keyboard.press("Control+n");
    await page.keyboard.press("Control+n");
    assert.equal(await page.evaluate(() => window.__creates.length), 2);
    assert.equal(await page.evaluate(() => window.__createPrevented), true);
  });

  it("the palette filters, moves the highlight without wrapping and goes to the entry", async () => {
    await page.keyboard.press("Control+k");
    const dialog = page.getByRole("dialog", { name: ru.search.hint });
    const input = dialog.getByRole("combobox");
    await input.waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("role")), "combobox");
    const selected = () => dialog.locator('[role="option"][aria-selected="true"]').innerText();

    assert.equal(await dialog.getByRole("option").count(), 10);
    await page.keyboard.press("ArrowUp");
    assert.equal(await selected(), ru.nav.today);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    assert.equal(await selected(), ru.nav.tasks);

    await input.fill("  ФИН ");
    assert.equal(await dialog.getByRole("option").count(), 1);
    assert.equal(await selected(), ru.nav.finance);
    await input.fill("нет такого");
    await dialog.getByText(ru.search.empty).waitFor();
    await input.fill("кал");
    await page.keyboard.press("Enter");
    await waitForPath(page, "/calendar");
    await dialog.waitFor({ state: "detached" });

    await page.keyboard.press("Control+k");
    assert.equal(await input.inputValue(), "", "the query was cleared");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
  });

  it("the palette finds goals by title and opens the chosen one in the goals panel", async () => {
    await page.keyboard.press("Control+k");
    const dialog = page.getByRole("dialog", { name: ru.search.hint });
    await dialog.getByRole("combobox").fill("по утр");
    const option = dialog.getByRole("option");
    await option.filter({ hasText: "Бегать по утрам" }).waitFor();
    assert.equal(await option.count(), 1);
    assert.match(await option.innerText(), new RegExp(ru.search.goal));
    await page.keyboard.press("Enter");
    await waitForPath(page, "/goals");
    await page.getByRole("complementary", { name: "Бегать по утрам" }).waitFor();
    assert.equal(new URL(page.url()).search, "", "the request leaves the address once handled");
  });

  it("? shows the shortcut list, but not while typing", async () => {
    await page.locator("body").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("?");
    const help = page.getByRole("dialog", { name: ru.shortcuts.title });
    await help.waitFor();
    const text = await help.innerText();
    for (const keys of ["Ctrl+1 … Ctrl+9", "Ctrl+N", "Ctrl+K", "?"]) assert.ok(text.includes(keys), keys);
    await page.keyboard.press("Escape");
    await help.waitFor({ state: "detached" });

    await page.keyboard.press("Control+k");
    const input = page.getByRole("dialog", { name: ru.search.hint }).getByRole("combobox");
    await page.keyboard.press("?");
    assert.equal(await input.inputValue(), "?");
    assert.equal(await help.count(), 0);
    await page.keyboard.press("Escape");
  });

  it("the photo switch removes the page photo and the choice survives a reload", async () => {
    const toggle = page.getByRole("button", { name: ru.theme.photos });
    assert.equal(await toggle.getAttribute("aria-pressed"), "true");
    await toggle.click();
    assert.equal(await hero(page).count(), 0);
    await page.reload();
    await sidebar(page).waitFor();
    assert.equal(await hero(page).count(), 0);
    assert.equal(await page.evaluate(() => localStorage.getItem("dovrik.photos")), "off");
    await page.getByRole("button", { name: ru.theme.photos }).click();
    await hero(page).waitFor();
  });

  it("the system theme follows the operating system while it is chosen", async () => {
    const darkClass = (dark) =>
      page.waitForFunction(
        (expected) => document.documentElement.classList.contains("dark") === expected,
        dark,
      );
    await page.getByRole("radio", { name: ru.theme.system }).click();
    await page.emulateMedia({ colorScheme: "dark" });
    await darkClass(true);
    await page.emulateMedia({ colorScheme: "light" });
    await darkClass(false);
    await page.getByRole("radio", { name: ru.theme.dark }).click();
    await darkClass(true);
    await page.emulateMedia({ colorScheme: "dark" });
    await page.emulateMedia({ colorScheme: "light" });
    await page.waitForTimeout(100);
    await darkClass(true);
    const scheme = await page.evaluate(() => getComputedStyle(document.documentElement).colorScheme);
    assert.equal(scheme, "dark");
    await page.getByRole("radio", { name: ru.theme.light }).click();
    await darkClass(false);
  });

  it("a narrow window has a menu button instead of the sidebar and no photo", async () => {
    await page.setViewportSize({ width: 600, height: 800 });
    try {
      assert.equal(await sidebar(page).isVisible(), false);
      assert.equal(await hero(page).isVisible(), false);
      const menuButton = page.getByRole("button", { name: ru.nav.menu });
      const box = await menuButton.boundingBox();
      assert.deepEqual([box?.width, box?.height], [44, 44]);
      await menuButton.click();
      const overlay = page.getByRole("dialog", { name: ru.nav.menu });
      await overlay.getByRole("link", { name: ru.nav.habits, exact: true }).click();
      await waitForPath(page, "/habits");
      await overlay.waitFor({ state: "detached" });
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), ru.nav.menu);

      await menuButton.click();
      await overlay.waitFor();
      await page.keyboard.press("Control+3");
      await waitForPath(page, "/tasks");
      await overlay.waitFor({ state: "detached" });
    } finally {
      await page.setViewportSize({ width: 1280, height: 900 });
    }
  });
});
