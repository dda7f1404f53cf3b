// Finance end to end: the real host in browser mode with a real SQLCipher file, driven by
// Chromium. Sets the main currency, records income and expenses in three currencies against
// cached rates, confirms a recurring payment, sets a budget and sees its warning, and opens the
// report and the trend.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openSignedInApp } from "./support/app.mjs";
import { ru } from "./support/catalogue.mjs";
import { insertRows } from "./support/seed.mjs";
import { eventually, layout } from "./support/page.mjs";

const f = ru.finance;
const NB = "\u00a0";

describe("finance", () => {
  let app;
  let host;
  let page;

  const rows = (sql, params = []) => host.bridge("db_query", { sql, params });
  const entry = () => page.locator("form").first();
  const tab = (name) => page.getByRole("tab", { name });
  const toast = (text) => page.getByRole("status").or(page.getByRole("alert")).filter({ hasText: text });

  // The toast area shows one message at a time: a budget warning replaces "added".
  async function record({ kind = "expense", amount, currency, category, comment = "", expect = f.added }) {
    if (kind === "income") await entry().getByRole("radio", { name: f.kind.income }).click();
    else await entry().getByRole("radio", { name: f.kind.expense }).click();
    await entry().getByLabel(f.currency).selectOption(currency);
    await entry().getByLabel(f.category, { exact: true }).selectOption(category);
    await entry().getByLabel(f.comment).fill(comment);
    const amountField = entry().getByLabel(f.amount);
    await amountField.fill(amount);
    await amountField.press("Enter");
    await toast(expect).first().waitFor();
    // Ready for the next entry: the amount is cleared and focused again.
    await eventually(async () => assert.equal(await amountField.inputValue(), ""));
  }

  before(async () => {
    app = await openSignedInApp("finance");
    ({ host, page } = app);
    await layout(page).getByRole("link", { name: ru.nav.finance }).click();
    await page.getByText(f.empty).waitFor();
    // Rates as the server would have sent them: one per USD, from the start of this month.
    const today = await page.evaluate(() => new Date().toISOString().slice(0, 10));
    const first = `${today.slice(0, 7)}-01`;
    await insertRows(host.bridge, "fx_rates", [
      { date: first, base: "USD", quote: "RUB", rate: "100" },
      { date: first, base: "USD", quote: "EUR", rate: "0.5" },
    ]);
    await page.reload();
    await page.getByText(f.empty).waitFor();
  });

  after(async () => {
    await app?.close();
  });

  it("creates the default categories and the main account on first use", async () => {
    const categories = await rows("SELECT COUNT(*) AS n FROM fin_categories");
    assert.equal(categories[0].n, 19);
    const accounts = await rows("SELECT id, name FROM fin_accounts");
    assert.deepEqual(accounts, [{ id: "def-acc-main", name: "Основной" }]);
  });

  it("totals income and expenses in three currencies in the main currency", async () => {
    await page.getByLabel(f.mainCurrency).selectOption("RUB");
    await eventually(async () => {
      const stored = await rows("SELECT value FROM settings WHERE key = 'finance.main_currency'");
      assert.equal(stored[0]?.value, '"RUB"');
    });

    await record({ kind: "income", amount: "100", currency: "USD", category: "def-cat-13", comment: "Зарплата" });
    await record({ amount: "50", currency: "EUR", category: "def-cat-2", comment: "Кафе у дома" });
    await record({ amount: "1 234,56", currency: "RUB", category: "def-cat-1" });

    // 100 USD = 10 000 ₽; 50 EUR = 100 USD = 10 000 ₽, plus 1 234,56 ₽.
    await eventually(async () => {
      assert.equal(await page.getByTestId("finance-income").textContent(), `10${NB}000,00${NB}₽`);
      assert.equal(await page.getByTestId("finance-expense").textContent(), `11${NB}234,56${NB}₽`);
      assert.equal(await page.getByTestId("finance-balance").textContent(), `-1${NB}234,56${NB}₽`);
    });
    await page.getByTestId("finance-tx").filter({ hasText: "Кафе у дома" }).getByText(`≈ 10${NB}000,00${NB}₽`).waitFor();
    const stored = await rows("SELECT amount_minor, currency FROM fin_transactions ORDER BY amount_minor");
    assert.deepEqual(stored, [
      { amount_minor: 5000, currency: "EUR" },
      { amount_minor: 10000, currency: "USD" },
      { amount_minor: 123456, currency: "RUB" },
    ]);
  });

  it("refuses an amount it cannot read and saves nothing", async () => {
    await entry().getByLabel(f.amount).fill("12,345");
    await entry().getByLabel(f.amount).press("Enter");
    await entry().getByText(f.badAmount).waitFor();
    assert.equal((await rows("SELECT COUNT(*) AS n FROM fin_transactions"))[0].n, 3);
  });

  it("moves a transaction a day back and forth by dragging it onto the day zones", async () => {
    // The row inside its day's drop zone: after a move it is drawn anew under the other day.
    const cafe = (date) =>
      page
        .locator(`[data-drop-zone="finance:day:${date}"] [data-testid="finance-tx"]`)
        .filter({ hasText: "Кафе у дома" });
    const dateOf = async () =>
      (await rows("SELECT date FROM fin_transactions WHERE comment = 'Кафе у дома'"))[0].date;
    const shifted = (date, days) => {
      const next = new Date(`${date}T00:00:00Z`);
      next.setUTCDate(next.getUTCDate() + days);
      return next.toISOString().slice(0, 10);
    };
    async function drag(from, zoneIndex) {
      const row = cafe(from);
      await row.waitFor();
      await row.scrollIntoViewIfNeeded();
      const box = await row.boundingBox();
      await page.mouse.move(box.x + box.width / 3, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 3 + 12, box.y + box.height / 2 + 12, { steps: 3 });
      // Past the threshold the day before and the day after show as zones above the list.
      const zone = page.locator('[data-drop-zone^="finance:shift:"]').nth(zoneIndex);
      const target = await zone.boundingBox();
      await page.mouse.move(target.x + target.width / 2, target.y + target.height / 2, { steps: 8 });
      await eventually(async () => assert.equal(await zone.getAttribute("data-drop-over"), ""));
      await page.mouse.up();
    }
    const before = await dateOf();
    // Away and back within the month, so the later totals stay as they are.
    const step = before.endsWith("-01") ? 1 : -1;
    const away = shifted(before, step);
    await drag(before, step < 0 ? 0 : 1);
    await eventually(async () => assert.equal(await dateOf(), away));
    await drag(away, step < 0 ? 1 : 0);
    await eventually(async () => assert.equal(await dateOf(), before));
    await cafe(before).waitFor();
  });

  it("confirms a due monthly payment once", async () => {
    await tab(f.tabs.recurring).click();
    await page.getByRole("button", { name: f.recurring.add }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel(f.recurring.title).fill("Аренда");
    await dialog.getByLabel(f.category).selectOption("def-cat-0");
    await dialog.getByLabel(f.amount).fill("300");
    await dialog.getByRole("button", { name: ru.common.save }).click();
    await dialog.waitFor({ state: "hidden" });

    const due = page.getByTestId("finance-due").filter({ hasText: "Аренда" });
    await due.getByRole("button", { name: f.recurring.confirm }).click();
    await toast(f.recurring.confirmed).first().waitFor();
    await due.waitFor({ state: "detached" });

    const booked = await rows(
      "SELECT amount_minor, comment, origin_ref FROM fin_transactions WHERE origin_ref IS NOT NULL",
    );
    assert.equal(booked.length, 1);
    assert.equal(booked[0].amount_minor, 30000);
    assert.match(booked[0].origin_ref, /^rec:.+:\d{4}-\d{2}-\d{2}$/);
    const [rule] = await rows("SELECT anchor_date, next_date FROM fin_recurring");
    assert.ok(rule.next_date > rule.anchor_date);
  });

  it("sets a budget and warns when an expense pushes it past the limit", async () => {
    await tab(f.tabs.budgets).click();
    const groceries = page.getByTestId("finance-budget").filter({ hasText: "Продукты" });
    await groceries.getByRole("textbox").fill("1500");
    await groceries.getByRole("button", { name: f.budgets.set }).click();
    await groceries.getByText(`82% · ${f.budgets.stateWarn}`).waitFor();

    await tab(f.tabs.list).click();
    await record({
      amount: "300",
      currency: "RUB",
      category: "def-cat-1",
      expect: "Бюджет «Продукты» превышен: 102%",
    });
  });

  it("shows the month's report and the 12-month trend, each as chart and table", async () => {
    await tab(f.tabs.report).click();
    const byCategory = page
      .locator("section")
      .filter({ has: page.getByRole("heading", { name: f.report.byCategory }) });
    await byCategory.getByRole("img", { name: f.report.chartLabel }).waitFor();
    await byCategory.getByRole("cell", { name: `10${NB}000,00${NB}₽` }).waitFor();
    await byCategory.getByRole("radio", { name: f.report.table }).click();
    await byCategory.getByRole("img").waitFor({ state: "detached" });

    await tab(f.tabs.dynamics).click();
    await page.getByRole("img", { name: f.dynamics.chartLabel }).waitFor();
    await page.getByRole("radio", { name: f.report.table }).click();
    // Twelve months and the header row.
    await eventually(async () => assert.equal(await page.getByRole("row").count(), 13));
  });
});
