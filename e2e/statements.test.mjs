// Statement import end to end: the real host in browser mode with a real SQLCipher file, driven
// by Chromium. Imports a Windows-1251 semicolon CSV through the import dialog after pointing the
// description at its column, sees the transactions, imports it again without adding anything,
// and refuses a workbook that is not one.
import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { openSignedInApp } from "./support/app.mjs";
import { ru } from "./support/catalogue.mjs";
import { layout } from "./support/page.mjs";

const f = ru.finance;
const fi = f.import;
const NB = "\u00a0";

/** Windows-1251 for ASCII and the Russian alphabet: Node has a decoder for it but no encoder. */
function windows1251(text) {
  const bytes = [];
  for (const character of text) {
    const code = character.codePointAt(0);
    if (code < 0x80) bytes.push(code);
    else if (code >= 0x410 && code <= 0x44f) bytes.push(code - 0x410 + 0xc0);
    else if (code === 0x401) bytes.push(0xa8);
    else if (code === 0x451) bytes.push(0xb8);
    else throw new Error(`no Windows-1251 byte for ${character}`);
  }
  return Buffer.from(bytes);
}

describe("statement import", () => {
  let app;
  let host;
  let page;
  let folder;
  let statement;

  const rows = (sql, params = []) => host.bridge("db_query", { sql, params });
  const dialog = () => page.getByRole("dialog", { name: fi.title });
  const toast = (text) => page.getByRole("status").or(page.getByRole("alert")).filter({ hasText: text });

  async function chooseFile(path) {
    const chooser = page.waitForEvent("filechooser");
    // From the keyboard, as a person without a mouse would.
    await dialog().getByRole("button", { name: fi.choose }).press("Enter");
    await (await chooser).setFiles(path);
  }

  async function openDialog() {
    await page.getByRole("button", { name: fi.button }).click();
    await dialog().waitFor();
  }

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), "dovrik-e2e-statements-"));
    app = await openSignedInApp("statements");
    ({ host, page } = app);
    await layout(page).getByRole("link", { name: ru.nav.finance }).click();
    await page.getByText(f.empty).waitFor();
    await page.getByLabel(f.mainCurrency).selectOption("RUB");
    // Days of this month, so the Transactions tab lists them.
    const month = await page.evaluate(() => new Date().toISOString().slice(0, 7));
    const [y, m] = month.split("-");
    const day = (d) => `0${d}.${m}.${y}`;
    statement = join(folder, "выписка.csv");
    await writeFile(
      statement,
      windows1251(
        [
          "Выписка по счёту 40817810000000000001;;;",
          "Период: текущий месяц;;;",
          "Дата операции;Сумма операции;Валюта операции;Комментарий",
          `${day(1)} 09:15;-1 234,56;RUB;Такси до вокзала`,
          `${day(2)};90 000,00;RUR;Зарплата за месяц`,
          `${day(3)};-350,00;РУБ;Кафе у дома`,
          "Итого;;;",
        ].join("\r\n"),
      ),
    );
  });

  after(async () => {
    await app?.close();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  it("imports a Windows-1251 statement with a corrected column, and adds nothing the second time", async () => {
    await openDialog();
    await chooseFile(statement);
    await dialog().getByText("выписка.csv").waitFor();
    await dialog().getByRole("region", { name: fi.preview.replace("{n}", "3") }).waitFor();
    // "Комментарий" is not a description header: the lines come without their texts until the
    // person points the description at that column.
    const description = dialog().getByLabel(fi.field.description, { exact: true });
    assert.equal(await description.inputValue(), "");
    await description.selectOption({ label: "Комментарий" });
    const preview = dialog().getByRole("table");
    await preview.getByRole("cell", { name: "Такси до вокзала" }).waitFor();
    await preview.getByRole("cell", { name: `−1${NB}234,56${NB}₽` }).waitFor();
    // The person changes one line's category by hand.
    await dialog()
      .getByLabel(fi.lineCategory.replace("{text}", "Кафе у дома"))
      .selectOption("def-cat-2");

    await dialog().getByRole("button", { name: fi.run.replace("{n}", "3") }).click();
    await toast(fi.done.replace("{added}", "3").replace("{dup}", "0")).first().waitFor();
    await dialog().waitFor({ state: "detached" });
    for (const text of ["Такси до вокзала", "Зарплата за месяц", "Кафе у дома"]) {
      await page.getByTestId("finance-tx").filter({ hasText: text }).waitFor();
    }
    const stored = await rows(
      `SELECT kind, amount_minor, currency, category_id, account_id, origin FROM fin_transactions
        WHERE origin_ref LIKE 'imp:%' ORDER BY date`,
    );
    assert.deepEqual(
      stored.map((row) => [row.kind, row.amount_minor, row.currency, row.account_id, row.origin]),
      [
        ["expense", 123456, "RUB", null, "manual"],
        ["income", 9000000, "RUB", null, "manual"],
        ["expense", 35000, "RUB", null, "manual"],
      ],
    );
    assert.equal(stored[2].category_id, "def-cat-2");

    await openDialog();
    await chooseFile(statement);
    await dialog().getByLabel(fi.field.description, { exact: true }).selectOption({ label: "Комментарий" });
    await dialog().getByRole("button", { name: fi.run.replace("{n}", "3") }).click();
    await toast(fi.done.replace("{added}", "0").replace("{dup}", "3")).first().waitFor();
    const count = await rows("SELECT COUNT(*) AS n FROM fin_transactions");
    assert.equal(count[0].n, 3);
  });

  it("refuses a workbook that is not one and imports nothing", async () => {
    const broken = join(folder, "выписка.xlsx");
    await writeFile(broken, "Дата;Сумма\n01.01.2026;-100\n");
    await openDialog();
    await chooseFile(broken);
    await toast(`${fi.readError}: ${fi.notWorkbook}`).first().waitFor();
    assert.equal(await dialog().getByRole("button", { name: fi.run.replace("{n}", "0") }).isDisabled(), true);
    await dialog().getByRole("button", { name: ru.common.cancel }).click();
    const count = await rows("SELECT COUNT(*) AS n FROM fin_transactions");
    assert.equal(count[0].n, 3);
  });
});
