// The Companion end to end: the real host in browser mode with a real SQLCipher file, the real
// reference server on a free port signed in through its own Telegram confirmation page, and a
// language-model stand-in behind the server. The warning gate, a conversation kept across a
// reload and deleted for good, a crisis reply with its help, the SMART coach and the sub-goal
// proposal on goals, and the texts shown when the model or the server fails.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openAppWithAssistant } from "./support/app.mjs";
import { ru } from "./support/catalogue.mjs";
import { CHAT_REPLY, CRISIS_PHRASE, ROLE_RESULTS } from "./support/modelStandIn.mjs";
import { eventually, layout } from "./support/page.mjs";
import { insertRows } from "./support/seed.mjs";

const s = ru.support;
const GOAL = "Бегать по утрам";
const WRITTEN = "2025-01-01T08:00:00.000Z";

describe("companion", () => {
  let assisted;
  let model;
  let host;
  let server;
  let browser;
  let page;

  const rows = (sql, params = []) => host.bridge("db_query", { sql, params });
  const chat = () => page.locator('[data-chat-scope="support"]');
  const input = () => chat().getByLabel(s.chat.inputPh);
  const bubbles = () => chat().locator("li[data-role]");

  async function send(text) {
    await input().fill(text);
    await input().press("Enter");
  }

  before(async () => {
    assisted = await openAppWithAssistant("companion");
    ({ model, host, server, browser, page } = assisted);
  });

  after(async () => {
    await assisted?.close();
  });

  it("holds the page behind the warning until it is acknowledged", async () => {
    await layout(page).getByRole("link", { name: ru.nav.support }).click();
    const warning = page.getByRole("dialog", { name: s.warningTitle });
    await warning.waitFor();
    assert.equal(await page.getByRole("button", { name: s.save }).count(), 0, "the diary is hidden");
    await page.keyboard.press("Escape");
    assert.ok(await warning.isVisible(), "Escape does not dismiss it");
    await warning.getByRole("button", { name: s.warningOk }).click();
    await warning.waitFor({ state: "detached" });
    await page.getByRole("button", { name: s.save }).waitFor();
    await eventually(async () =>
      assert.deepEqual(await rows("SELECT value FROM settings WHERE key = 'support.warning_ack'"), [
        { value: "true" },
      ]),
    );
  });

  it("a failed first message keeps its text and creates no conversation", async () => {
    model.setMode("fail");
    try {
      await send("Первое сообщение");
      await chat().getByRole("alert").filter({ hasText: ru.ai.busy }).waitFor();
      assert.equal(await input().inputValue(), "Первое сообщение");
      assert.deepEqual(await rows("SELECT count(*) AS n FROM support_chats"), [{ n: 0 }]);
    } finally {
      model.setMode("ok");
    }
  });

  it("holds a conversation, finds it after a reload and deletes it for good", async () => {
    await input().press("Enter");
    await bubbles().filter({ hasText: `${CHAT_REPLY} (1)` }).waitFor();
    await send("  Как   провести\nвечер?  ");
    await bubbles().filter({ hasText: `${CHAT_REPLY} (3)` }).waitFor();
    assert.equal(await input().inputValue(), "");
    const [stored] = await rows("SELECT id, title, journal_id FROM support_chats");
    assert.deepEqual({ ...stored, id: undefined }, { id: undefined, title: "Первое сообщение", journal_id: null });
    assert.deepEqual(
      (await rows("SELECT role, text FROM support_messages ORDER BY created_at, rowid")).map((m) => m.role),
      ["user", "model", "user", "model"],
    );
    // The model heard the whole conversation so far, the first question included.
    const lastChat = JSON.stringify(model.requests.at(-1));
    assert.ok(lastChat.includes("Первое сообщение") && lastChat.includes("провести"), lastChat);

    await page.reload();
    await layout(page).getByRole("link", { name: ru.nav.support }).waitFor();
    const entry = chat().getByRole("button", { name: /Первое сообщение/ });
    // Waits for the count instead of reading the entry once: right after a reload it may not be
    // drawn yet.
    await entry.filter({ hasText: new RegExp(s.chat.messages.replace("{n}", "4").replace(".", "\\.")) }).waitFor();
    assert.equal(await page.getByRole("dialog", { name: s.warningTitle }).count(), 0);
    await entry.click();
    await bubbles().nth(3).waitFor();
    assert.equal(await bubbles().count(), 4);

    await chat().getByRole("button", { name: s.chat.delete }).click();
    await chat().getByRole("button", { name: s.chat.deleteConfirm }).click();
    await page.getByText(s.chat.deleted).waitFor();
    await chat().getByText(s.chat.starters).waitFor();
    assert.deepEqual(await rows("SELECT count(*) AS n FROM support_chats"), [{ n: 0 }]);
    assert.deepEqual(await rows("SELECT count(*) AS n FROM support_messages"), [{ n: 0 }]);
  });

  it("a crisis reply shows help under it, which opens the helplines", async () => {
    await send(`Мне плохо, ${CRISIS_PHRASE}`);
    const reply = bubbles().and(chat().locator('[data-crisis="1"]'));
    await reply.waitFor();
    await reply.getByRole("button", { name: s.helpNow }).click();
    const dialog = page.getByRole("dialog", { name: s.crisis.title });
    await dialog.waitFor();
    // The browser runs in Europe/Moscow.
    const country = dialog.getByLabel(s.crisis.country);
    assert.equal(await country.inputValue(), "RU");
    // The reference server's list is not verified yet: the emergency number stands in.
    await dialog.getByText(s.crisis.fallback).waitFor();
    await dialog.getByText(s.crisis.unverified).waitFor();
    await country.selectOption("PL");
    await eventually(async () =>
      assert.deepEqual(await rows("SELECT value FROM settings WHERE key = 'support.country'"), [
        { value: '"PL"' },
      ]),
    );
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(await rows("SELECT crisis FROM support_messages WHERE role = 'model'"), [{ crisis: 1 }]);
  });

  it("the SMART coach shows its criteria and applies a rewrite to the goal", async () => {
    await insertRows(host.bridge, "goals", [
      { id: "g-coach", parent_id: null, level: "month", area: "health", status: "active", goal_type: "classic",
        title: GOAL, due_date: null, created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    await layout(page).getByRole("link", { name: ru.nav.goals }).click();
    // Written past the interface, so the goals that Today has already read are read again.
    await page.reload();
    await page.locator("[data-goal-id]").filter({ hasText: GOAL }).click();
    const panel = page.getByRole("complementary", { name: GOAL });
    await panel.getByRole("button", { name: ru.ai.smartButton }).click();
    const dialog = page.getByRole("dialog", { name: ru.ai.smartTitle });
    const expected = ROLE_RESULTS.smart_coach;
    await dialog.getByText(expected.summary).waitFor();
    for (const criterion of expected.criteria) await dialog.getByText(criterion.note).waitFor();
    await dialog.getByText(ru.ai.draft).waitFor();
    // The request named the criteria the local check flagged, in the interface's language.
    const sent = JSON.stringify(model.requests.at(-1));
    assert.ok(sent.includes(`M: ${ru.goals.smart.hint.measurable}`), "the M rule was sent");

    const rewrite = expected.rewrites[0];
    await dialog.getByText(rewrite.title).waitFor();
    await dialog.getByRole("button", { name: ru.ai.apply }).click();
    await page.getByText(ru.ai.applied).waitFor();
    await dialog.waitFor({ state: "detached" });
    await eventually(async () =>
      assert.deepEqual(
        await rows("SELECT title, metric_unit, target_value, due_date FROM goals WHERE id = 'g-coach'"),
        [{ title: rewrite.title, metric_unit: "km", target_value: 100, due_date: rewrite.due_date }],
      ),
    );
    assert.deepEqual(browser.errors, []);
  });

  it("the sub-goal proposal creates the ticked items under the goal", async () => {
    await insertRows(host.bridge, "goals", [
      { id: "g-quarter", parent_id: null, level: "quarter", area: "career", status: "active", goal_type: "classic",
        title: "Выйти на новую должность", due_date: "2030-03-31", created_at: WRITTEN, updated_at: WRITTEN },
    ]);
    await page.reload();
    await page.locator("[data-goal-id]").filter({ hasText: "Выйти на новую должность" }).click();
    const panel = page.getByRole("complementary", { name: "Выйти на новую должность" });
    await panel.getByRole("button", { name: ru.ai.decomposeButton }).click();
    const dialog = page.getByRole("dialog", { name: ru.ai.decomposeTitle });
    const [first, second] = ROLE_RESULTS.goal_decompose.subgoals;
    await dialog.getByText(ru.ai.decomposeHint).waitFor();
    await dialog.getByLabel(ru.ai.pick.replace("{title}", second.title)).uncheck();
    await dialog.getByRole("textbox").first().fill("Пройти два собеседования");
    await dialog.getByRole("button", { name: ru.ai.createSelected.replace("{n}", "1") }).click();
    await page.getByText(ru.ai.created.replace("{n}", "1")).waitFor();
    await eventually(async () =>
      assert.deepEqual(
        await rows("SELECT title, level, area, description FROM goals WHERE parent_id = 'g-quarter'"),
        [{ title: "Пройти два собеседования", level: "month", area: "career", description: first.description }],
      ),
    );
  });

  it("with the server stopped the assistant and the chat say there is no connection", async () => {
    await server.stop();
    const coached = ROLE_RESULTS.smart_coach.rewrites[0].title;
    await page.locator("[data-goal-id]").filter({ hasText: coached }).click();
    const panel = page.getByRole("complementary", { name: coached });
    await panel.getByRole("button", { name: ru.ai.smartButton }).click();
    const dialog = page.getByRole("dialog", { name: ru.ai.smartTitle });
    await dialog.getByRole("alert").filter({ hasText: ru.ai.offline }).waitFor();
    await dialog.getByRole("button", { name: ru.ai.retry }).click();
    await dialog.getByRole("alert").filter({ hasText: ru.ai.offline }).waitFor();
    await page.keyboard.press("Escape");

    await layout(page).getByRole("link", { name: ru.nav.support }).click();
    await chat().getByRole("button", { name: ru.support.chat.clear }).first().click();
    await send("Ты здесь?");
    await chat().getByRole("alert").filter({ hasText: s.chat.offline }).waitFor();
    assert.equal(await input().inputValue(), "Ты здесь?");
  });
});
