// Health end to end: the real host in browser mode with a real SQLCipher file, driven by Chromium.
// Fills the profile, logs a week of weighings and sees the target and the weight chart, logs a
// breakfast from the search, a dish and a repeated meal, a run and a walk by steps, and finds
// the built-in products in German.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openSignedInApp } from "./support/app.mjs";
import { loadCatalogue, ru } from "./support/catalogue.mjs";
import { insertRows } from "./support/seed.mjs";
import { eventually, layout } from "./support/page.mjs";

const h = ru.health;
const WRITTEN = "2025-01-01T08:00:00.000Z";

/** `YYYY-MM-DD` of `offset` days from `day`, in calendar arithmetic. */
function shift(day, offset) {
  const date = new Date(`${day}T00:00:00Z`);
  date.setUTCDate(date.getUTCDate() + offset);
  return date.toISOString().slice(0, 10);
}

describe("health", () => {
  let app;
  let host;
  let page;
  let today;

  const dialog = () => page.getByRole("dialog").last();
  const rows = (sql, params = []) => host.bridge("db_query", { sql, params });
  const mealCard = (meal) => page.locator(`[data-meal="${meal}"]`);
  const food = () =>
    rows("SELECT * FROM health_food WHERE deleted_at IS NULL ORDER BY created_at");

  before(async () => {
    app = await openSignedInApp("health");
    ({ host, page } = app);
    today = await page.evaluate(() => {
      const now = new Date();
      const pad = (n) => String(n).padStart(2, "0");
      return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
    });
    await layout(page).getByRole("link", { name: ru.nav.health }).click();
  });

  after(async () => {
    await app?.close();
  });

  it("asks for the profile once and computes the target from it and the day's weight", async () => {
    // No profile yet: the dialog opens by itself, the banner stays.
    await dialog().getByText(h.profile.intro).waitFor();
    await dialog().getByLabel(h.profile.sex).selectOption("m");
    await dialog().getByLabel(h.profile.birthYear).fill("1996");
    await dialog().getByLabel(h.profile.height).fill("180");
    await dialog().getByLabel(h.profile.target).fill("1000");
    await dialog().getByText(h.profile.tooLow).waitFor();
    await dialog().getByLabel(h.profile.target).fill("");
    await dialog().getByRole("button", { name: ru.common.save }).click();
    await dialog().waitFor({ state: "hidden" });
    assert.deepEqual(
      (await rows("SELECT sex, birth_year, height_cm, activity_factor, kcal_target FROM health_profile"))[0],
      { sex: "m", birth_year: 1996, height_cm: 180, activity_factor: 1.2, kcal_target: null },
    );
    // Without a weighing the target cannot be computed.
    await page.getByTestId("health-target").getByText("—").waitFor();

    // Six earlier weighings straight into the file, today's through the weight box.
    await insertRows(
      host.bridge,
      "health_weight",
      [6, 5, 4, 3, 2, 1].map((back, i) => ({
        id: `w-${i}`,
        date: shift(today, -back),
        kg: 81 - i * 0.2,
        created_at: WRITTEN,
        updated_at: WRITTEN,
      })),
    );
    await page.getByLabel(h.weightKg).fill("80");
    await page.getByRole("button", { name: h.weightSave }).click();
    await page.getByText(h.saved).first().waitFor();
    const age = Number(today.slice(0, 4)) - 1996;
    const target = Math.round((800 + 1125 - 5 * age + 5) * 1.2);
    await page
      .getByTestId("health-target")
      .getByText(new RegExp(String(target).replace(/(\d)(\d{3})$/, "$1.$2")))
      .waitFor();
    await page.getByLabel(h.weightKg).fill("79,5");
    await page.getByRole("button", { name: h.weightSave }).click();
    await eventually(async () => {
      const weighings = await rows("SELECT kg FROM health_weight WHERE date = ?", [today]);
      assert.deepEqual(weighings, [{ kg: 79.5 }]);
    });

    await page.getByRole("tab", { name: h.tabs.charts }).click();
    const chart = page.getByRole("img", { name: h.charts.weight });
    await chart.waitFor();
    await eventually(async () => assert.equal(await chart.locator("circle title").count(), 7));
    await page.getByRole("tab", { name: h.tabs.day }).click();
  });

  it("logs a breakfast from the search, a dish and a repeated meal", async () => {
    await mealCard("breakfast").getByRole("button", { name: h.addFood }).click();
    await dialog().getByLabel(h.food.search).fill("гречка вар");
    await dialog().getByRole("button", { name: /Гречка варёная/ }).click();
    await dialog().getByLabel(h.food.grams).fill("150");
    await dialog().getByText("138 ккал · Б 5,1 · Ж 0,9 · У 29,9").waitFor();
    await dialog().getByRole("button", { name: h.food.add }).click();
    await dialog().waitFor({ state: "hidden" });
    await mealCard("breakfast").getByText("Гречка варёная").waitFor();
    assert.deepEqual(
      (await food()).map((e) => [e.meal, e.product_id, e.grams, e.kcal]),
      [["breakfast", "b0001", 150, 138]],
    );

    // A dish of two products, cooked down to 250 g, then 200 g of it for lunch.
    await page.getByRole("button", { name: h.products.addDish }).click();
    await dialog().getByLabel(h.products.dishName).fill("Каша с молоком");
    await dialog().getByLabel(h.products.dishTotal).fill("250");
    for (const [query, name] of [
      ["овсяные хлоп", "Овсяные хлопья сухие"],
      ["молоко 3", "Молоко 3,2%"],
    ]) {
      await dialog().getByLabel(h.products.dishAddItem).fill(query);
      await dialog().getByRole("button", { name: new RegExp(name) }).first().click();
    }
    await dialog().getByRole("button", { name: ru.common.save }).click();
    await dialog().waitFor({ state: "hidden" });
    await mealCard("lunch").getByRole("button", { name: h.addFood }).click();
    await dialog().getByRole("tab", { name: h.food.tabDishes }).click();
    await dialog().getByRole("button", { name: /Каша с молоком/ }).click();
    await dialog().getByLabel(h.food.grams).fill("200");
    await dialog().getByRole("button", { name: h.food.add }).click();
    await dialog().waitFor({ state: "hidden" });
    const [dish] = await rows("SELECT id, uses FROM health_dishes");
    assert.equal(dish.uses, 1);
    await eventually(async () =>
      assert.deepEqual(
        (await food()).map((e) => e.dish_id),
        [null, dish.id],
      ),
    );

    // The product eaten before now comes first for its prefix; the same meal again for dinner.
    await page.keyboard.press("Control+n");
    await page.getByRole("dialog", { name: `${h.food.title} · ${h.meal.snack}` }).waitFor();
    await dialog().getByLabel(h.food.search).fill("гре");
    const first = dialog().getByRole("list", { name: h.food.tabProducts }).getByRole("button").first();
    await first.getByText("Гречка варёная").waitFor();
    await first.click();
    await dialog().getByRole("button", { name: h.food.add }).click();
    await dialog().waitFor({ state: "hidden" });
    await eventually(async () => {
      const entries = await food();
      assert.equal(entries.length, 3);
      assert.deepEqual([entries[2].meal, entries[2].kcal], ["snack", 92]);
    });
    const [product] = await rows("SELECT uses FROM health_products WHERE id = 'b0001'");
    assert.equal(product.uses, 2);

    // The snack dragged by the pointer onto dinner changes its meal.
    const snack = mealCard("snack").locator("[data-food-id]").first();
    const box = await snack.boundingBox();
    await page.mouse.move(box.x + box.width / 3, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 3 + 12, box.y + box.height / 2 + 12, { steps: 3 });
    await mealCard("dinner").scrollIntoViewIfNeeded();
    const dinner = await mealCard("dinner").boundingBox();
    await page.mouse.move(dinner.x + dinner.width / 2, dinner.y + dinner.height / 2, { steps: 8 });
    await page.mouse.up();
    await eventually(async () => assert.equal((await food())[2].meal, "dinner"));
  });

  it("logs a run with its calories and a walk by steps", async () => {
    await page.getByRole("button", { name: h.addActivity }).click();
    await dialog().getByLabel(h.activity.distanceKm).fill("10");
    await dialog().getByLabel(h.activity.duration).fill("55");
    await dialog().getByText(/Темп 5:30 \/км/).waitFor();
    await dialog().getByRole("button", { name: ru.common.save }).click();
    await dialog().waitFor({ state: "hidden" });

    await page.getByRole("button", { name: h.addActivity }).click();
    await dialog().getByLabel(h.activity.type).selectOption("walk");
    await dialog().getByLabel(h.activity.steps).fill("10000");
    await dialog().getByText(/Рассчитано автоматически/).waitFor();
    await dialog().getByRole("button", { name: ru.common.save }).click();
    await dialog().waitFor({ state: "hidden" });

    await eventually(async () => {
      const workouts = await rows(
        "SELECT type, distance_m, duration_sec, steps, kcal FROM health_activity ORDER BY created_at",
      );
      assert.deepEqual(workouts, [
        { type: "run", distance_m: 10000, duration_sec: 3300, steps: null, kcal: 780 },
        { type: "walk", distance_m: 7470, duration_sec: 5378, steps: 10000, kcal: 439 },
      ]);
    });
    await page.getByTestId("health-burned").getByText(/1.219/).waitFor();
  });

  it("shows and finds the built-in products in German", async () => {
    const de = (await loadCatalogue("de")).health;
    await page.evaluate(() => localStorage.setItem("dovrik.locale", "de"));
    await page.reload();
    await mealCard("breakfast").getByText("Buchweizen, gekocht").waitFor();
    await mealCard("breakfast").getByRole("button", { name: de.addFood }).click();
    await dialog().getByLabel(de.food.search).fill("ei hart");
    await dialog().getByRole("button", { name: /Ei, hart gekocht/ }).waitFor();
    await dialog().getByLabel(de.food.search).fill("haferbrei");
    await dialog().getByRole("button", { name: /Haferbrei mit Wasser/ }).click();
    await dialog().getByRole("button", { name: de.food.add }).click();
    await dialog().waitFor({ state: "hidden" });
    await mealCard("breakfast").getByText("Haferbrei mit Wasser").waitFor();
    // Entries keep the name they were logged under; built-in names follow the language.
    await page.evaluate(() => localStorage.setItem("dovrik.locale", "ru"));
    await page.reload();
    await mealCard("breakfast").getByText("Гречка варёная").waitFor();
    await mealCard("breakfast").getByText("Haferbrei mit Wasser").waitFor();
  });
});
