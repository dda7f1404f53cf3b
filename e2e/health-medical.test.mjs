// Medical records end to end: the real host in browser mode with a real SQLCipher file, the
// reference server and the model stand-in, driven by Chromium. A health question carries the
// (empty) context lists; a wrong file and a too large one are refused before anything is
// stored; a lab report is read by the assistant and its values become lab rows once; a file
// deleted is erased; a medication's dose is ticked in the pillbox.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openAppWithAssistant } from "./support/app.mjs";
import { ru } from "./support/catalogue.mjs";
import { ROLE_RESULTS } from "./support/modelStandIn.mjs";
import { eventually, layout } from "./support/page.mjs";

const h = ru.health;
const fill = (template, params) =>
  template.replace(/\{(\w+)\}/g, (_, name) => String(params[name]));

// The eight bytes every PNG begins with, then a little of anything: the host stores bytes as
// they are, and the stand-in reads no image.
const PNG = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  Buffer.from("stand-in lab report"),
]);

/** The JSON object of the last request the model received for `role`. */
function lastRequestData(model, role) {
  const body = model.requests.findLast(
    (r) => r?.response_format?.json_schema?.name === role,
  );
  assert.ok(body, `no ${role} request reached the model`);
  const content = body.messages.findLast((m) => m.role === "user").content;
  const text = Array.isArray(content)
    ? content.map((p) => p.text ?? "").join("\n")
    : content;
  return JSON.parse(text.slice(text.indexOf("{"), text.lastIndexOf("}") + 1));
}

describe("medical records", () => {
  let app;
  let host;
  let page;
  let model;
  const rows = (sql, params = []) => host.bridge("db_query", { sql, params });
  const tab = (name) => page.getByRole("tab", { name });
  const toast = (text) => page.getByText(text, { exact: true }).first();

  before(async () => {
    app = await openAppWithAssistant("medical");
    ({ host, page, model } = app);
    await layout(page).getByRole("link", { name: ru.nav.health }).click();
    // The profile prompt opens by itself on the first visit; it is not needed here.
    const profile = page.getByRole("dialog");
    await profile.waitFor();
    await page.keyboard.press("Escape");
    await profile.waitFor({ state: "detached" });
  });

  after(async () => {
    await app?.close();
  });

  it("asks a health question with the context ticked and sends empty lists when there is nothing", async () => {
    await tab(h.tabs.ask).click();
    await page.getByLabel(h.ask.context).check();
    await page.getByLabel(h.ask.question).fill("Что значит низкий ферритин?");
    await page.getByLabel(h.ask.question).press("Enter");
    await page.getByText(ROLE_RESULTS.health_qa.answer).waitFor();
    const sent = lastRequestData(model, "health_qa");
    assert.equal(sent.question, "Что значит низкий ферритин?");
    assert.deepEqual([sent.meds, sent.labs], [[], []]);
  });

  it("refuses a text file and a file over 7 MiB before storing anything", async () => {
    await tab(h.tabs.labs).click();
    const picker = page.getByTestId("attach-lab");
    await picker.setInputFiles({
      name: "notes.txt",
      mimeType: "text/plain",
      buffer: Buffer.from("hi"),
    });
    await toast(h.files.badType).waitFor();
    await picker.setInputFiles({
      name: "big.pdf",
      mimeType: "application/pdf",
      buffer: Buffer.alloc(8 * 1024 * 1024, 0x25),
    });
    await toast(fill(h.files.tooBig, { mb: 7 })).waitFor();
    assert.deepEqual(await rows("SELECT COUNT(*) AS n FROM health_files"), [
      { n: 0 },
    ]);
  });

  it("reads a lab report with the assistant and adds its values to the lab results once", async () => {
    await page.getByTestId("attach-lab").setInputFiles({
      name: "report.png",
      mimeType: "image/png",
      buffer: PNG,
    });
    const reading = page.getByTestId("reading");
    await reading.getByText(ROLE_RESULTS.health_doc.summary).waitFor();
    const sent = lastRequestData(model, "health_doc");
    assert.equal(sent.kind, "lab");
    const [stored] = await rows(
      "SELECT name, mime, size, data FROM health_files",
    );
    assert.deepEqual(stored, {
      name: "report.png",
      mime: "image/png",
      size: PNG.length,
      data: PNG.toString("base64"),
    });

    await reading
      .getByRole("button", { name: fill(h.files.applyLabs, { n: 1 }) })
      .click();
    await toast(h.files.applied).waitFor();
    await reading.getByText(h.files.done).waitFor();
    assert.equal(await reading.getByRole("button").count(), 0);
    const groups = page.getByTestId("lab-groups");
    await groups.getByText("Haemoglobin").waitFor();
    assert.match(await groups.textContent(), /Blood count · .*Stand-in Lab/);
    assert.deepEqual(
      await rows(
        "SELECT date, panel, indicator, value, unit, ref_low, ref_high FROM health_labs",
      ),
      [
        {
          date: "2030-01-10",
          panel: "Blood count",
          indicator: "Haemoglobin",
          value: "140",
          unit: "g/L",
          ref_low: 120,
          ref_high: 160,
        },
      ],
    );
    const [file] = await rows("SELECT ai FROM health_files");
    assert.equal(JSON.parse(file.ai).applied, true);
  });

  it("enters a test's parameters one after another and shows their verdicts", async () => {
    await page.getByRole("button", { name: h.labs.add }).first().click();
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel(h.labs.panel).fill("Биохимия");
    await dialog.getByLabel(h.labs.lab).fill("Инвитро");
    await dialog.getByLabel(h.labs.indicator).fill("Ферритин");
    await dialog.getByLabel(h.labs.value).fill("8,5");
    await dialog.getByLabel(h.labs.ref).fill("30 – 400");
    await dialog.getByRole("button", { name: `${ru.common.save} +` }).click();
    // Saved, and open again for the next parameter of the same test.
    await eventually(async () =>
      assert.equal(await dialog.getByLabel(h.labs.indicator).inputValue(), ""),
    );
    assert.equal(
      await dialog.getByLabel(h.labs.panel).inputValue(),
      "Биохимия",
    );
    assert.equal(await dialog.getByLabel(h.labs.lab).inputValue(), "Инвитро");
    await dialog.getByLabel(h.labs.indicator).fill("Глюкоза");
    await dialog.getByLabel(h.labs.value).fill("положительный");
    await dialog
      .getByRole("button", { name: ru.common.save, exact: true })
      .click();
    await dialog.waitFor({ state: "detached" });
    const groups = page.getByTestId("lab-groups");
    await groups.getByText("Глюкоза").waitFor();
    const ferritin = groups.locator("li", { hasText: "Ферритин" });
    assert.match(
      await ferritin.textContent(),
      new RegExp(`8,5 30–400 · ${h.labs.low}`),
    );
    assert.deepEqual(
      await rows(
        "SELECT indicator, value, ref_low, ref_high, lab FROM health_labs WHERE panel = 'Биохимия' ORDER BY created_at",
      ),
      [
        {
          indicator: "Ферритин",
          value: "8,5",
          ref_low: 30,
          ref_high: 400,
          lab: "Инвитро",
        },
        {
          indicator: "Глюкоза",
          value: "положительный",
          ref_low: null,
          ref_high: null,
          lab: "Инвитро",
        },
      ],
    );
  });

  it("erases a deleted file's content and hides it", async () => {
    const files = page.getByTestId("files-lab");
    await files
      .getByRole("button", {
        name: fill(h.files.delete, { name: "report.png" }),
      })
      .click();
    await page
      .getByRole("dialog")
      .getByRole("button", { name: ru.common.delete })
      .click();
    await toast(h.files.deleted).waitFor();
    await eventually(async () =>
      assert.equal(await files.getByText("report.png").count(), 0),
    );
    assert.deepEqual(
      await rows(
        "SELECT data, deleted_at IS NOT NULL AS gone FROM health_files",
      ),
      [{ data: null, gone: 1 }],
    );
  });

  it("adds a medication and ticks its dose in today's pillbox", async () => {
    await tab(h.tabs.meds).click();
    await page.getByRole("button", { name: h.meds.add }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel(h.meds.name).fill("Железо");
    await dialog.getByLabel(h.meds.times).fill("25:00");
    await dialog
      .getByRole("button", { name: ru.common.save, exact: true })
      .click();
    await dialog.getByText(h.meds.badTimes).waitFor();
    await dialog.getByLabel(h.meds.times).fill("8:00, 20.30");
    await dialog
      .getByRole("button", { name: ru.common.save, exact: true })
      .click();
    await dialog.waitFor({ state: "detached" });
    const box = page.getByLabel(
      fill(h.meds.takenDose, { name: "Железо", time: "20:30" }),
    );
    await box.check();
    await eventually(async () =>
      assert.deepEqual(await rows("SELECT time FROM health_med_log"), [
        { time: "20:30" },
      ]),
    );
    const [med] = await rows("SELECT times, every_days FROM health_meds");
    assert.deepEqual(med, { times: '["08:00","20:30"]', every_days: 1 });
  });
});
