// Every built screen in both themes, checked by axe-core for serious and critical violations:
// the gate screens that can be reached, Today, the goals page with a goal open in the panel and
// a dialog open, the account page, the business page and the calendar.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { after, before, describe, it } from "node:test";
import { appForSuite, openAppWithServer, openSignedInApp } from "./support/app.mjs";
import { browserToday } from "./support/browser.mjs";
import { ru } from "./support/catalogue.mjs";
import { testSession } from "./support/host.mjs";
import { damageStoredSession, forgetDatabaseKey } from "./support/keyring.mjs";
import { gate, layout } from "./support/page.mjs";
import { insertRows } from "./support/seed.mjs";
import { startTelegramSignIn } from "./support/signin.mjs";

const axeSource = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
const g = ru.goals;
const THEMES = ["light", "dark"];

/**
 * Known failures: a rule that fails on one element for a reason this check cannot fix. The rule
 * still runs everywhere else.
 */
const KNOWN_FAILING = [
  {
    // The language menu is named "Language / Язык / Język" in every language, so that someone
    // lost in a foreign language still finds it; its visible text is the active language's
    // code, which is therefore not part of the name.
    rule: "label-content-name-mismatch",
    selector: 'button[aria-label="Language / Язык / Język"]',
  },
];

/** The serious and critical violations on the page as it is now, one line per rule. */
async function violations(page, screen) {
  // The page's content security policy admits no injected script: the browser bypasses it.
  if (!(await page.evaluate(() => "axe" in window))) await page.addScriptTag({ path: axeSource });
  const found = await page.evaluate(async (known) => {
    const { violations: all } = await window.axe.run(document, { resultTypes: ["violations"] });
    const isKnown = (rule, target) =>
      known.some((k) => k.rule === rule && document.querySelector(target[0])?.matches(k.selector));
    return all
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => ({ ...v, nodes: v.nodes.filter((n) => !isKnown(v.id, n.target)) }))
      .filter((v) => v.nodes.length > 0);
  }, KNOWN_FAILING);
  return found.map(
    (v) => `${screen}: ${v.id} (${v.impact}) ${v.help}: ${v.nodes.map((n) => `${n.target.join(" ")} ${n.failureSummary}`).join("; ")}`,
  );
}

async function useTheme(page, theme) {
  await page.evaluate((mode) => localStorage.setItem("dovrik.theme", mode), theme);
}

const now = "2025-01-10T09:00:00.000Z";
const goal = (id, fields) => ({
  id,
  parent_id: null,
  area: "health",
  status: "active",
  goal_type: "classic",
  due_date: "2025-12-31",
  metric_unit: null,
  target_value: null,
  created_at: now,
  updated_at: now,
  ...fields,
});

describe("accessibility (axe-core: serious and critical)", () => {
  let app;
  let page;

  before(async () => {
    app = await openSignedInApp("axe", { browser: { bypassCSP: true } });
    page = app.page;
    await insertRows(app.host.bridge, "goals", [
      goal("g-decade", { level: "decade", title: "Пробежать марафон быстрее четырёх часов", due_date: "2029-12-31" }),
      goal("g-month", {
        level: "month",
        parent_id: "g-decade",
        title: "Пробежать 100 км за этот месяц",
        goal_type: "target",
        metric_unit: "км",
        target_value: 100,
      }),
    ]);
    await insertRows(app.host.bridge, "goal_values", [
      { id: "v1", goal_id: "g-month", date: "2025-01-05", value: 12.5, note: "утром", created_at: now, updated_at: now },
    ]);
    const month = browserToday().slice(0, 7);
    await insertRows(app.host.bridge, "businesses", [
      { id: "b1", title: "Кофейня у парка", currency: "RUB", status: "active", created_at: now, updated_at: now },
    ]);
    await insertRows(app.host.bridge, "business_records", [
      { id: "r1", business_id: "b1", month, kind: "revenue", amount_minor: 9000000, category_id: null, created_at: now, updated_at: now },
      { id: "r2", business_id: "b1", month, kind: "cost", amount_minor: 12000000, category_id: null, created_at: now, updated_at: now },
    ]);
  });

  after(async () => {
    await app?.close();
  });

  async function show(path) {
    await page.goto(`${app.host.origin}${path}`);
    // A page may open behind a dialog that must be answered first (the Companion's warning).
    await layout(page).or(page.getByRole("dialog")).first().waitFor();
  }

  for (const theme of THEMES) {
    it(`the application's pages, ${theme} theme`, async () => {
      await useTheme(page, theme);
      const found = [];
      // The application opens on the first built section; Today is reached from the sidebar.
      await show("/");
      await page.getByRole("link", { name: ru.nav.today, exact: true }).click();
      await page.locator("main h1").filter({ hasText: ru.nav.today }).waitFor();
      // The pointer rests on the link, whose shortcut hint fades in: read it once it has.
      await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
      found.push(...(await violations(page, "today")));

      await show("/goals");
      const card = page.locator("[data-goal-id]").filter({ hasText: "Пробежать 100 км" });
      await card.click();
      const panel = page.getByRole("complementary", { name: "Пробежать 100 км за этот месяц" });
      await panel.getByRole("heading", { name: g.type.target }).waitFor();
      found.push(...(await violations(page, "goals, panel open")));
      await panel.getByRole("button", { name: g.actions.link }).click();
      await page.getByRole("dialog").waitFor();
      // Colours read while the dialog and its backdrop fade in are neither the old nor the new.
      await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
      found.push(...(await violations(page, "goals, link dialog open")));
      await page.keyboard.press("Escape");

      await show("/account");
      await page.getByRole("combobox", { name: ru.account.tz.title }).waitFor();
      found.push(...(await violations(page, "account")));

      await show("/support");
      // The warning comes until it is acknowledged, so in the first theme's run only.
      const warning = page.getByRole("dialog", { name: ru.support.warningTitle });
      const save = page.getByRole("button", { name: ru.support.save });
      await warning.or(save).first().waitFor();
      if (await warning.isVisible()) {
        await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
        found.push(...(await violations(page, "companion warning")));
        await warning.getByRole("button", { name: ru.support.warningOk }).click();
      }
      await save.waitFor();
      found.push(...(await violations(page, "companion diary")));

      await show("/journal/def-journal-travel");
      await page.getByRole("button", { name: ru.journals.save }).waitFor();
      found.push(...(await violations(page, "journal")));

      await show("/business");
      await page.getByRole("form", { name: ru.business.add }).waitFor();
      found.push(...(await violations(page, "business, month")));
      await page.getByRole("tab", { name: ru.business.tabs.dynamics }).click();
      await page.getByRole("img", { name: ru.business.chartLabel }).waitFor();
      found.push(...(await violations(page, "business, trends")));

      await show("/calendar");
      await page.getByRole("button", { name: ru.calendar.newEvent }).waitFor();
      found.push(...(await violations(page, "calendar, week")));
      assert.deepEqual(found, []);
    });
  }

  for (const theme of THEMES) {
    it(`the gate screens, ${theme} theme`, async () => {
      await useTheme(page, theme);
      const found = [];
      await app.host.bridge("session_clear");
      await page.goto(`${app.host.origin}/`);
      await gate(page, "signed_out").waitFor();
      found.push(...(await violations(page, "sign-in")));

      const session = testSession(`axe-${theme}`);
      await app.host.bridge("session_set", { session });
      await page.reload();
      await layout(page).waitFor();
      await forgetDatabaseKey(session);
      await page.reload();
      await gate(page, "db_key_missing").waitFor();
      found.push(...(await violations(page, "cannot open data")));

      await damageStoredSession();
      await page.reload();
      await gate(page, "db_error").waitFor();
      found.push(...(await violations(page, "start failed")));
      await app.host.bridge("session_clear");
      assert.deepEqual(found, []);
    });
  }
});

describe("accessibility of the sign-in wait (axe-core: serious and critical)", () => {
  const app = appForSuite(openAppWithServer);

  for (const theme of THEMES) {
    it(`waiting for the confirmation, ${theme} theme`, async () => {
      const { page, browser } = app;
      await useTheme(page, theme);
      await page.reload();
      await gate(page, "signed_out").waitFor();
      const { confirmation } = await startTelegramSignIn({ browser, page });
      await (await confirmation)?.close();
      assert.deepEqual(await violations(page, "waiting for the confirmation"), []);
    });
  }
});
