// The settings cards write through the real host into the encrypted database.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openSignedInApp } from "./support/app.mjs";
import { ru } from "./support/catalogue.mjs";
import { eventually } from "./support/page.mjs";

describe("settings cards", () => {
  let app;
  let host;
  let browser;

  before(async () => {
    app = await openSignedInApp("settings");
    ({ host, browser } = app);
    await browser.page.goto(`${host.origin}/account`);
    await browser.page.getByRole("combobox", { name: "Часовой пояс" }).waitFor();
  });

  after(async () => {
    await app?.close();
  });

  const stored = async (key) => {
    const rows = await host.bridge("db_query", { sql: "SELECT value FROM settings WHERE key = ?", params: [key] });
    return rows[0]?.value ?? null;
  };

  /** Writes are asynchronous: poll the database briefly for the expected text. */
  const storedEventually = async (key, expected) => {
    for (let i = 0; i < 50 && (await stored(key)) !== expected; i += 1) await browser.page.waitForTimeout(100);
    return stored(key);
  };

  it("offers the system zone first and stores a chosen zone, or the empty text for the system", async () => {
    const page = browser.page;
    const zone = page.getByRole("combobox", { name: "Часовой пояс" });
    const list = page.getByRole("listbox", { name: "Часовой пояс" });
    const options = list.getByRole("option");
    await zone.click();
    await zone.press("ArrowDown");
    assert.match(await options.first().innerText(), /^Системный \(Europe\/Moscow\)/);
    assert.ok((await options.count()) > 300, "every zone of the runtime is offered");

    // Type to filter by city (spaces for underscores), choose with the keyboard.
    await zone.fill("new york");
    assert.equal(await options.count(), 1);
    assert.match(await options.first().innerText(), /New York\s+UTC[−+]0[45]:00.*America\/New_York/s);
    await zone.press("Enter");
    assert.equal(await storedEventually("user.tz", '"America/New_York"'), '"America/New_York"');
    assert.match(await zone.inputValue(), /^New York \(UTC/);

    // Escape gives up a search and keeps the stored zone.
    await zone.fill("warsaw");
    await zone.press("Escape");
    assert.match(await zone.inputValue(), /^New York/);
    assert.equal(await stored("user.tz"), '"America/New_York"');

    await zone.fill("");
    await zone.press("Enter");
    assert.equal(await storedEventually("user.tz", '""'), '""');
    for (let i = 0; i < 50 && (await zone.inputValue()) !== "Системный (Europe/Moscow)"; i += 1) {
      await page.waitForTimeout(100);
    }
    assert.equal(await zone.inputValue(), "Системный (Europe/Moscow)");
  });

  it("stores the overload limit only within 1–24 and keeps it after a reload", async () => {
    const page = browser.page;
    const field = page.getByRole("spinbutton", { name: "Дневной лимит событий со временем" });
    const refused = page.getByRole("alert").filter({ hasText: ru.account.calendar.overloadInvalid });
    for (const [typed, expected] of [["0", null], ["25", null], ["12", "12"]]) {
      await field.fill(typed);
      await field.press("Enter");
      await page.waitForTimeout(300);
      assert.equal(await stored("calendar.day_overload_hours"), expected, `after typing ${typed}`);
      // A refused value stays on screen with the message instead of silently reverting.
      assert.equal(await refused.isVisible(), expected === null, `message after typing ${typed}`);
      assert.equal(await field.inputValue(), typed);
    }
    // The box follows the stored setting, so it turns off once the change is in the cache.
    const noGoalMark = page.getByRole("checkbox", { name: "Показывать метку «без цели» у событий" });
    await noGoalMark.click();
    await eventually(async () => assert.equal(await noGoalMark.isChecked(), false));
    assert.equal(await storedEventually("calendar.show_no_goal", "false"), "false");
    await page.reload();
    await field.waitFor();
    // The card draws the defaults, disabled, until the stored values have been read.
    for (let tries = 0; tries < 100 && !(await field.isEnabled()); tries++) {
      await page.waitForTimeout(50);
    }
    assert.equal(await field.inputValue(), "12");
    assert.equal(await page.getByRole("checkbox", { name: "Показывать метку «без цели» у событий" }).isChecked(), false);
  });
});
