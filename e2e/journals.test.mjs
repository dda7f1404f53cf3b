// Journals and the mood diary end to end: the real host in browser mode with a real SQLCipher
// file, driven by Chromium. A week and a half of diary days gives the chart and a mood link; a
// custom journal is created from the sidebar, written in and searched.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openSignedInApp } from "./support/app.mjs";
import { browserToday } from "./support/browser.mjs";
import { ru } from "./support/catalogue.mjs";
import { insertRows } from "./support/seed.mjs";
import { eventually, layout } from "./support/page.mjs";

const s = ru.support;
const j = ru.journals;
const WRITTEN = "2025-01-01T08:00:00.000Z";

/** The local day `offset` days from today, as the interface computes it with no zone set. */
function localDay(offset = 0) {
  const date = new Date(`${browserToday()}T12:00:00Z`);
  date.setUTCDate(date.getUTCDate() + offset);
  return date.toISOString().slice(0, 10);
}

const fill = (template, params) =>
  template.replace(/\{(\w+)\}/g, (_, name) => String(params[name]));

describe("journals and the mood diary", () => {
  let app;
  let host;
  let page;
  const rows = (sql, params = []) => host.bridge("db_query", { sql, params });

  before(async () => {
    app = await openSignedInApp("journals");
    ({ host, page } = app);
  });

  after(async () => {
    await app?.close();
  });

  it("writes the diary for a week and a half and shows the chart and a mood link", async () => {
    // Seven earlier days with sport and a good mood, four without it and a hard one.
    const seeded = [];
    for (let day = 1; day <= 11; day += 1) {
      const sport = day <= 7;
      seeded.push({
        id: `seed-diary-${day}`,
        date: localDay(-day),
        text: sport ? "тренировка утром" : null,
        mood: sport ? 5 : 2,
        emotions: "[]",
        tags: sport ? '["спорт"]' : "[]",
        origin: "manual",
        created_at: WRITTEN,
        updated_at: WRITTEN,
      });
    }
    await insertRows(host.bridge, "diary_entries", seeded);

    await layout(page).getByRole("link", { name: ru.nav.support }).click();
    // The diary shows once the page's warning is acknowledged.
    await page.getByRole("dialog", { name: s.warningTitle }).getByRole("button", { name: s.warningOk }).click();
    await page.getByRole("button", { name: s.promptAnswer }).click();
    const text = page.getByLabel(s.placeholder);
    assert.match(await text.inputValue(), /\?\n$/);
    await text.fill("Пробежка и хороший день");
    await page.getByRole("button", { name: `5 — ${s.moods["5"]}` }).click();
    await page.getByRole("button", { name: "#спорт" }).click();
    await page.getByRole("button", { name: "радость" }).click();
    await page.getByRole("button", { name: s.save }).click();
    await page.getByText(s.saved).waitFor();

    const [stored] = await rows(
      "SELECT date, text, mood, emotions, tags, origin FROM diary_entries WHERE id NOT LIKE 'seed-%'",
    );
    assert.deepEqual(stored, {
      date: localDay(0),
      text: "Пробежка и хороший день",
      mood: 5,
      emotions: '["радость"]',
      tags: '["спорт"]',
      origin: "manual",
    });

    const chart = page.getByRole("img", { name: s.chart, exact: true });
    await chart.waitFor();
    await eventually(async () => assert.equal(await chart.locator("circle").count(), 12));

    // Eight days with sport at 5 against four without at 2.
    await page
      .getByText(fill(s.linkUp, { tag: "спорт", diff: "3" }))
      .waitFor();
    await page.getByText(fill(s.linkDays, { n: 8 })).waitFor();
  });

  it("creates a custom journal, writes in it and finds an entry by search", async () => {
    await layout(page).getByRole("button", { name: j.manage }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel(j.manager.name).fill("Сны");
    await dialog.getByRole("radio", { name: "moon" }).click();
    await dialog.getByRole("button", { name: j.manager.createBtn }).click();
    await page.getByText(j.manager.created).waitFor();
    const [journal] = await rows("SELECT id, kind, icon, sort FROM journals WHERE title = 'Сны'");
    assert.deepEqual([journal.kind, journal.icon, journal.sort], ["custom", "moon", 4]);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "hidden" });

    await layout(page).getByRole("link", { name: "Сны" }).click();
    await page.getByRole("heading", { name: "Сны" }).waitFor();
    const save = page.getByRole("button", { name: j.save });
    assert.ok(await save.isDisabled());

    const write = async ({ title, text, tags, mood }) => {
      await page.getByLabel(j.titleField).fill(title);
      await page.getByLabel(j.text, { exact: true }).fill(text);
      await page.getByLabel(j.tags, { exact: true }).fill(tags);
      if (mood) await page.getByRole("button", { name: `${mood} — ${s.moods[mood]}` }).click();
      await save.click();
      await eventually(async () => assert.equal(await page.getByLabel(j.text, { exact: true }).inputValue(), ""));
    };
    await write({ title: "Полёт над Гданьском", text: "Летал над морем", tags: "#море, полёт, море,", mood: "4" });
    await write({ title: "Экзамен", text: "Снова забыл билет", tags: "тревога" });

    const notes = await rows(
      "SELECT title, tags, mood FROM journal_notes WHERE journal_id = ? ORDER BY created_at",
      [journal.id],
    );
    assert.deepEqual(notes, [
      { title: "Полёт над Гданьском", tags: '["море","полёт"]', mood: 4 },
      { title: "Экзамен", tags: '["тревога"]', mood: null },
    ]);
    await page.getByText(fill(j.count, { n: 2 })).waitFor();
    await page.getByText(fill(j.streak, { n: 1 })).waitFor();

    await page.getByLabel(j.search).fill("ГДАНЬСК");
    await eventually(async () => {
      assert.equal(await page.getByText("Экзамен").count(), 0);
      assert.equal(await page.getByText("Полёт над Гданьском").count(), 1);
    });
    // A click on a tag searches for it.
    await page.getByLabel(j.search).fill("");
    await page.getByRole("button", { name: "#тревога" }).click();
    assert.equal(await page.getByLabel(j.search).inputValue(), "тревога");
    await eventually(async () => assert.equal(await page.getByText("Полёт над Гданьском").count(), 0));
  });
  it("edits a note, hides a built-in journal and deletes the custom one with its notes", async () => {
    await page.getByRole("button", { name: j.edit }).last().click();
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel(j.text, { exact: true }).fill("Снова забыл билет, но сдал");
    await dialog.getByRole("button", { name: j.save }).click();
    await dialog.waitFor({ state: "hidden" });
    const [edited] = await rows("SELECT text FROM journal_notes WHERE title = 'Экзамен'");
    assert.equal(edited.text, "Снова забыл билет, но сдал");

    await layout(page).getByRole("button", { name: j.manage }).click();
    const manager = page.getByRole("dialog");
    const friends = manager.getByRole("listitem").filter({ hasText: "Друзья" });
    await friends.getByRole("button", { name: j.manager.hide }).click();
    await friends.getByRole("button", { name: j.manager.show }).waitFor();
    // Built-in journals offer no delete; the custom one asks twice.
    assert.equal(await friends.getByRole("button", { name: /Удалить/ }).count(), 0);
    const dreams = manager.getByRole("listitem").filter({ hasText: "Сны" });
    await dreams.getByRole("button", { name: fill(j.manager.removeConfirm, { title: "Сны" }) }).click();
    await dreams.getByRole("button", { name: j.manager.remove, exact: true }).click();
    await eventually(async () =>
      assert.ok((await rows("SELECT deleted_at FROM journals WHERE title = 'Сны'"))[0].deleted_at),
    );
    const [notes] = await rows(
      `SELECT count(*) AS live FROM journal_notes
        WHERE deleted_at IS NULL AND journal_id IN (SELECT id FROM journals WHERE title = 'Сны')`,
    );
    assert.equal(notes.live, 0);

    // The dialog keeps the page behind it out of reach; once closed, the sidebar shows the change.
    await page.keyboard.press("Escape");
    await manager.waitFor({ state: "hidden" });
    await eventually(async () => {
      assert.equal(await layout(page).getByRole("link", { name: "Сны" }).count(), 0);
      assert.equal(await layout(page).getByRole("link", { name: "Друзья" }).count(), 0);
    });
    assert.equal(await layout(page).getByRole("link", { name: "Путешествия" }).count(), 1);
  });
});
