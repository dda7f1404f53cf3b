// Businesses end to end: the real host in browser mode with a real SQLCipher file, driven by
// Chromium. A business gets three months of revenue and costs (profit, margin, change and the
// trend), an experiment is run to a decision, and a goal linked to the business's profit moves
// when the month's revenue grows.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openAppWithAssistant, openSignedInApp } from "./support/app.mjs";
import { browserToday } from "./support/browser.mjs";
import { ru } from "./support/catalogue.mjs";
import { ROLE_RESULTS } from "./support/modelStandIn.mjs";
import { eventually, layout } from "./support/page.mjs";
import { insertRows } from "./support/seed.mjs";

const b = ru.business;
const g = ru.goals;
const NAME = "Кофейня у парка";
const HYPOTHESIS = "Соседи будут заказывать кофе с доставкой";

/** The current month as the interface computes it with no zone set. */
const thisMonth = () => browserToday().slice(0, 7);

const fill = (template, params) =>
  template.replace(/\{(\w+)\}/g, (_, name) => String(params[name]));

describe("businesses", () => {
  let app;
  let host;
  let page;
  const rows = (sql, params = []) => host.bridge("db_query", { sql, params });
  /** A card's or a list's text with every run of spaces (no-break ones too) as one space. */
  const textOf = async (locator) => (await locator.textContent()).replace(/\s+/g, " ").trim();
  const card = (figure) => page.getByTestId(`business-${figure}`);
  const entryForm = () => page.getByRole("form", { name: b.add });

  async function addRecord(kind, amount, category) {
    await entryForm().getByLabel(b.kind).selectOption(kind);
    if (category) await entryForm().getByLabel(b.category).selectOption({ label: category });
    await entryForm().getByLabel(`${b.amount}, USD`).fill(amount);
    await entryForm().getByRole("button", { name: b.add }).click();
    // The form clears the amount once the entry is stored.
    await eventually(async () =>
      assert.equal(await entryForm().getByLabel(`${b.amount}, USD`).inputValue(), ""),
    );
  }

  async function expectCards(expected) {
    for (const [figure, text] of Object.entries(expected)) {
      await eventually(async () => assert.match(await textOf(card(figure)), text));
    }
  }

  before(async () => {
    app = await openSignedInApp("business");
    ({ host, page } = app);
    await layout(page).getByRole("link", { name: ru.nav.business }).click();
    await page.getByText(b.emptyTitle).waitFor();
  });

  after(async () => {
    await app?.close();
  });

  it("creates a business from the empty state with its default cost categories", async () => {
    await page.getByRole("button", { name: b.create }).click();
    const dialog = page.getByRole("dialog");
    assert.equal(await dialog.getByLabel(b.currency).inputValue(), "USD");
    await dialog.getByLabel(b.name).fill(`  ${NAME} `);
    await dialog.getByRole("button", { name: ru.common.create }).click();
    await page.getByText(b.created).waitFor();
    await page.getByRole("tab", { name: b.tabs.month }).waitFor();

    const [business] = await rows("SELECT * FROM businesses WHERE deleted_at IS NULL");
    assert.equal(business.title, NAME);
    assert.equal(business.currency, "USD");
    const categories = await rows(
      "SELECT name FROM business_cost_categories WHERE business_id = ? ORDER BY created_at, id",
      [business.id],
    );
    assert.deepEqual(
      categories.map((c) => c.name),
      ["Закупка", "Зарплаты", "Аренда", "Реклама", "Налоги", "Прочее"],
    );
  });

  it("enters three months and shows profit, margin, the change and the trend", async () => {
    // A loss two months back, a recovery, then the current month.
    await page.getByRole("button", { name: ru.finance.prevMonth }).click();
    await page.getByRole("button", { name: ru.finance.prevMonth }).click();
    await addRecord("revenue", "1000");
    await addRecord("cost", "1200", "Закупка");
    await expectCards({ profit: /-200,00 \$/, margin: /-20,0 %/ });

    // A word is refused by the amount field and nothing is stored.
    await entryForm().getByLabel(`${b.amount}, USD`).fill("тысяча");
    await entryForm().getByRole("button", { name: b.add }).click();
    await entryForm().getByText(b.invalidAmount).waitFor();
    await entryForm().getByLabel(`${b.amount}, USD`).fill("");

    await page.getByRole("button", { name: ru.finance.nextMonth }).click();
    await addRecord("revenue", "1500");
    await addRecord("cost", "500", "Реклама");
    await expectCards({ profit: /1 000,00 \$/, margin: /66,7 %/ });
    // From a loss of 200 to a profit of 1 000: +600 % against the absolute loss.
    assert.match(await textOf(card("profit")), new RegExp(fill(b.vsPrev, { v: "\\+600 %" })));

    await page.getByRole("button", { name: ru.finance.nextMonth }).click();
    await addRecord("revenue", "2000");
    await addRecord("cost", "800", "Закупка");
    await expectCards({ revenue: /2 000,00 \$/, profit: /1 200,00 \$/, margin: /60,0 %/ });
    assert.match(await textOf(card("profit")), new RegExp(fill(b.vsPrev, { v: "\\+20 %" })));
    // Nothing twelve months back: no comparison with last year.
    assert.doesNotMatch(await textOf(card("profit")), new RegExp(fill(b.vsYear, { v: "" })));
    await page.getByText(b.costsByCategory).waitFor();

    await page.getByRole("tab", { name: b.tabs.dynamics }).click();
    await page.getByRole("img", { name: b.chartLabel }).waitFor();
    await page.getByRole("radio", { name: ru.finance.report.table }).click();
    const table = page.getByRole("table");
    const newest = (await table.getByRole("row").nth(1).locator("td, th").allTextContents()).map(
      (cell) => cell.replace(/\s+/g, " "),
    );
    assert.deepEqual(newest.slice(-4), ["2 000,00 $", "800,00 $", "1 200,00 $", "60,0 %"]);
    assert.equal(await table.getByRole("row").count(), 13);

    const stored = await rows(
      "SELECT month, kind, amount_minor FROM business_records ORDER BY created_at, id",
    );
    assert.equal(stored.length, 6);
    assert.equal(stored[4].month, thisMonth());
    assert.equal(stored[4].amount_minor, 200000);
  });

  it("adds an experiment and decides it once the result is written", async () => {
    await page.getByRole("tab", { name: b.tabs.experiments }).click();
    await page.getByText(b.exp.empty).waitFor();
    await page.getByRole("button", { name: b.exp.add }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel(b.exp.hypothesis).fill(HYPOTHESIS);
    await dialog.getByLabel(b.exp.metric).fill("10 предзаказов");
    await dialog.getByLabel(b.exp.deadline).fill("2020-01-31");
    await dialog.getByRole("button", { name: ru.common.create }).click();

    const experiment = page.getByRole("article", { name: HYPOTHESIS });
    // The deadline has passed: the card asks for the result.
    await experiment.getByText(b.exp.overdue).waitFor();
    const decide = experiment.getByRole("button", { name: b.exp.decision.continue });
    assert.ok(await decide.isDisabled());
    await experiment.getByLabel(b.exp.result).fill("  12 предзаказов за неделю ");
    await decide.click();

    await page.getByRole("heading", { name: fill(b.exp.decided, { n: 1 }) }).waitFor();
    await experiment.getByText("12 предзаказов за неделю").waitFor();
    assert.equal(await experiment.getByRole("button", { name: b.exp.decision.pivot }).count(), 0);
    const [row] = await rows("SELECT result, decision, experiment FROM business_experiments");
    assert.deepEqual(row, {
      result: "12 предзаказов за неделю",
      decision: "continue",
      experiment: null,
    });
  });

  it("moves a goal linked to the business's profit when the month's revenue grows", async () => {
    const [business] = await rows("SELECT id FROM businesses");
    const GOAL = "Прибыль кофейни";
    await layout(page).getByRole("link", { name: ru.nav.goals }).click();
    // Ctrl+N is the page's own shortcut: it must reach the goals page, not the one being left.
    await page.getByRole("heading", { level: 1, name: g.title }).waitFor();
    await page.keyboard.press("Control+n");
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel(g.fields.title).fill(GOAL);
    await dialog.getByRole("button", { name: ru.common.create }).click();
    const panel = page.getByRole("complementary", { name: GOAL });
    await panel.getByRole("button", { name: g.actions.edit }).click();
    await panel.getByLabel(g.fields.progressMode).selectOption("linked");
    const source = panel.getByLabel(g.fields.linkedMetric);
    // The form names the business by its title.
    await source
      .locator("option", { hasText: fill(g.linked.business_profit, { name: NAME }) })
      .waitFor({ state: "attached" });
    await source.selectOption(`business_profit:${business.id}`);
    await panel.getByLabel(g.fields.targetValue).fill("4800");
    await panel.getByRole("button", { name: ru.common.save }).click();

    // The goal was created this month: only this month's profit of 1 200 counts.
    const goalCard = page.locator("[data-goal-id]").filter({ hasText: GOAL });
    await goalCard.getByText("25%").waitFor();

    await layout(page).getByRole("link", { name: ru.nav.business }).click();
    await page.getByRole("tab", { name: b.tabs.month }).click();
    await addRecord("revenue", "1200");
    await expectCards({ profit: /2 400,00 \$/ });

    await layout(page).getByRole("link", { name: ru.nav.goals }).click();
    await goalCard.getByText("50%").waitFor();
    const [goal] = await rows("SELECT current_value FROM goals WHERE title = ?", [GOAL]);
    assert.equal(goal.current_value, 2400);
  });

  it("shows all businesses in the main currency and flags a record without a rate", async () => {
    await layout(page).getByRole("link", { name: ru.nav.business }).click();
    await page.getByRole("button", { name: b.create }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel(b.name).fill("Studio Łódź");
    await dialog.getByLabel(b.currency).selectOption("EUR");
    await dialog.getByRole("button", { name: ru.common.create }).click();
    await page.getByText(b.created).waitFor();
    // The new business is selected and keeps the month chosen before.
    await entryForm().getByLabel(`${b.amount}, EUR`).fill("500");
    await entryForm().getByRole("button", { name: b.add }).click();
    await page.getByText(b.added).waitFor();

    await page.getByLabel(b.select, { exact: true }).selectOption({ label: b.all });
    const table = page.getByRole("table", { name: fill(b.combinedTitle, { currency: "USD" }) });
    await table.waitFor();
    // No EUR rate in a new file: the euro revenue is left out and the hint says so.
    await page.getByTestId("business-combined-hint").getByText(b.noRate).waitFor();
    await expectCards({ revenue: /3 200,00 \$/, profit: /2 400,00 \$/ });
    const bodyRows = table.getByRole("row");
    assert.equal(await bodyRows.count(), 3);
    assert.match(await textOf(bodyRows.nth(1)), new RegExp(`${NAME}.*3 200,00 \\$`));
  });
});

// The assistant answers through the reference server, so this suite signs in to one whose AI is
// the model stand-in.
describe("business review from the assistant", () => {
  const WRITTEN = "2025-01-01T08:00:00.000Z";
  let assisted;
  let model;
  let host;
  let page;

  before(async () => {
    assisted = await openAppWithAssistant("business-review");
    ({ model, host, page } = assisted);

    await insertRows(host.bridge, "businesses", [
      { id: "biz-1", title: NAME, currency: "USD", created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    await insertRows(host.bridge, "business_records", [
      { id: "rec-1", business_id: "biz-1", month: thisMonth(), kind: "revenue", amount_minor: 250_000,
        created_at: WRITTEN, updated_at: WRITTEN },
    ]);
  });

  after(async () => {
    await assisted?.close();
  });

  it("sends the month's figures and shows the trends, observations and questions", async () => {
    await layout(page).getByRole("link", { name: ru.nav.business }).click();
    await page.getByRole("tab", { name: b.tabs.month }).waitFor();
    await page.getByRole("button", { name: ru.ai.businessButton }).click();
    const dialog = page.getByRole("dialog", { name: ru.ai.businessTitle });
    const review = ROLE_RESULTS.business_manager;
    await dialog.getByText(review.dynamics).waitFor();
    await dialog.getByRole("region", { name: ru.ai.observations }).getByText(review.observations[0]).waitFor();
    await dialog.getByRole("region", { name: ru.ai.questions }).getByText(review.questions[0]).waitFor();
    await dialog.getByText(ru.ai.businessDisclaimer).waitFor();
    await dialog.getByText(ru.ai.draft).waitFor();

    // The server passes the request's fields to the model: the month in major units.
    const content = model.requests.at(-1).messages.findLast((m) => m.role === "user").content;
    const sent = typeof content === "string" ? content : content.map((part) => part.text ?? "").join("\n");
    const fields = JSON.parse(sent.slice(sent.indexOf("{"), sent.lastIndexOf("}") + 1));
    assert.equal(fields.title, NAME);
    assert.deepEqual(fields.months, [
      { month: thisMonth(), revenue: 2500, cost: 0, profit: 2500, costs: [] },
    ]);
    await dialog.getByRole("button", { name: ru.common.close }).click();
    await dialog.waitFor({ state: "detached" });
  });
});
