// Export and import end to end: the real host in browser mode with its dialog test hook (the
// save picker answers a path in a folder of the test's, the open picker the newest matching
// file there), a real SQLCipher file holding the ten-year life, driven through the data card.
import assert from "node:assert/strict";
import { mkdtemp, readFile, readdir, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { generateLife, lifeCounts, todayIn, writeLife } from "../bench/dataset/index.mjs";
import { defaultTimeZone, openBrowser } from "./support/browser.mjs";
import { ru, fillText } from "./support/catalogue.mjs";
import { startSignedInHost } from "./support/host.mjs";
import { layout } from "./support/page.mjs";

const d = ru.data;
const PASSWORD = "пароль для экспорта";

describe("export and import", () => {
  let host;
  let browser;
  let page;
  let dialogDir;
  let counts;

  const one = async (sql) => Object.values((await host.bridge("db_query", { sql, params: [] }))[0])[0];
  const tableCounts = async () => {
    const found = {};
    for (const table of Object.keys(counts)) found[table] = await one(`SELECT count(*) FROM ${table}`);
    return found;
  };
  const openAccount = async () => {
    await page.goto(`${host.origin}/account`);
    await page.getByRole("heading", { name: d.title }).waitFor();
    // The device-sync card above loads its code lazily; once it is drawn the data card's buttons
    // no longer move under a click.
    await page.getByRole("heading", { name: ru.devsync.title }).waitFor();
  };
  const toast = (text) => page.getByText(text, { exact: true });

  before(async () => {
    dialogDir = await mkdtemp(join(tmpdir(), "dovrik-e2e-dialogs-"));
    host = await startSignedInHost("export", { args: ["--dialog-dir", dialogDir] });
    browser = await openBrowser();
    page = browser.page;
    await page.goto(host.url);
    await layout(page).waitFor();
    const life = generateLife({ today: todayIn(defaultTimeZone) });
    await writeLife(host.bridge, life);
    // What the file holds before the export: the life's rows and the rows the migrations seed
    // (the built-in products).
    counts = Object.fromEntries(Object.keys(lifeCounts(life)).map((table) => [table, 0]));
    counts = await tableCounts();
    assert.ok(counts.health_products >= lifeCounts(life).health_products.rows);
  });

  after(async () => {
    await browser?.close();
    await host?.stop();
    if (dialogDir) await rm(dialogDir, { recursive: true, force: true });
  });

  it("exports encrypted and open, starts over, and imports everything back", async () => {
    await openAccount();
    assert.deepEqual(await tableCounts(), counts);

    // Encrypted export: the button waits for a long enough, repeated password.
    await page.getByRole("button", { name: d.exportEncrypted }).click();
    const exportDialog = page.getByRole("dialog", { name: d.exportEncrypted });
    const choose = exportDialog.getByRole("button", { name: d.choose });
    await exportDialog.getByLabel(d.password, { exact: true }).fill("short");
    assert.ok(await exportDialog.getByText(fillText(d.passwordShort, { n: 8 })).isVisible());
    assert.ok(await choose.isDisabled());
    await exportDialog.getByLabel(d.password, { exact: true }).fill(PASSWORD);
    await exportDialog.getByLabel(d.passwordRepeat).fill(PASSWORD);
    // Browser mode hands the export over as an ordinary download, streamed by the host.
    const [encrypted] = await Promise.all([
      page.waitForEvent("download", { timeout: 30_000 }),
      exportDialog.getByLabel(d.passwordRepeat).press("Enter"),
    ]);
    await toast(d.exported).waitFor({ timeout: 30_000 });
    await exportDialog.waitFor({ state: "detached" });
    await encrypted.saveAs(join(dialogDir, encrypted.suggestedFilename()));

    // Open export: a ZIP that begins with its README.
    await page.getByRole("button", { name: d.exportOpen }).click();
    const openDialog = page.getByRole("dialog", { name: d.openWarningTitle });
    const [open] = await Promise.all([
      page.waitForEvent("download", { timeout: 30_000 }),
      openDialog.getByRole("button", { name: d.choose }).click(),
    ]);
    await openDialog.waitFor({ state: "detached", timeout: 30_000 });
    await open.saveAs(join(dialogDir, open.suggestedFilename()));
    const files = (await readdir(dialogDir)).sort();
    assert.equal(files.length, 2, files.join(", "));
    assert.match(files[0], /^dovrik-\d{4}-\d{2}-\d{2}\.dovrik$/);
    assert.match(files[1], /^dovrik-\d{4}-\d{2}-\d{2}\.zip$/);
    const zip = await readFile(join(dialogDir, files[1]));
    assert.equal(zip.readUInt32LE(0), 0x04034b50);
    assert.equal(zip.subarray(30, 40).toString(), "README.txt");
    const exported = await readFile(join(dialogDir, files[0]));
    assert.equal(exported.subarray(0, 8).toString("latin1"), "DOVRIK\x00\x01");

    // Start over: an empty database under a new key.
    const started = await host.bridge("db_start_over", { googleSub: host.session.google_sub });
    assert.equal(started.status, "ok");
    await openAccount();
    assert.equal(await one("SELECT count(*) FROM goals"), 0);

    // A wrong password is shown under the field and keeps the chosen file.
    await page.getByRole("button", { name: d.import, exact: true }).click();
    const importDialog = page.getByRole("dialog", { name: d.importTitle });
    // The file is picked in the browser and uploaded to the host.
    const [chooser] = await Promise.all([
      page.waitForEvent("filechooser"),
      importDialog.getByRole("button", { name: d.import, exact: true }).click(),
    ]);
    await chooser.setFiles(join(dialogDir, files[0]));
    await importDialog.getByText(files[0], { exact: true }).waitFor();
    await importDialog.getByLabel(d.password).fill("не тот пароль");
    await importDialog.getByRole("button", { name: d.importRun }).click();
    await importDialog.getByText("неверный пароль или файл повреждён").waitFor({ timeout: 30_000 });
    assert.ok(await importDialog.getByText(files[0], { exact: true }).isVisible());

    // The right one replaces the data and reloads the interface.
    await importDialog.getByLabel(d.password).fill(PASSWORD);
    await importDialog.getByLabel(d.password).press("Enter");
    await importDialog.waitFor({ state: "detached", timeout: 30_000 });
    await layout(page).waitFor();
    // The reloaded interface opens on Today, whose goals of the month may log today's values of
    // linked goals: the log can only have grown.
    const imported = await tableCounts();
    assert.ok(imported.goal_progress_log >= counts.goal_progress_log);
    assert.deepEqual({ ...imported, goal_progress_log: counts.goal_progress_log }, counts);

    // Every page reads the imported rows: the goals page lists them again.
    await layout(page).getByRole("link", { name: ru.nav.goals }).click();
    await page.locator("[data-goal-id]").first().waitFor();
  });
});
