// Signed updates end to end: the real host's updater against a local update server, the banner
// in the page, and a stand-in installer in place of pkexec apt-get.
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { chmod, mkdtemp, readFile, readdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { openBrowser } from "./support/browser.mjs";
import { startSignedInHost } from "./support/host.mjs";
import { startUpdateStandIn } from "./support/updateStandIn.mjs";

describe("signed updates", () => {
  let standIn;
  let host;
  let browser;
  let folder;
  const installed = () => join(folder, "installed.deb");

  before(async () => {
    standIn = await startUpdateStandIn();
    folder = await mkdtemp(join(tmpdir(), "dovrik-e2e-installer-"));
    const installer = join(folder, "install.sh");
    await writeFile(installer, `#!/bin/sh\ncp "$1" '${installed()}'\n`);
    await chmod(installer, 0o755);
    await standIn.publish("99.0.0");
    host = await startSignedInHost("updates", {
      args: ["--update-endpoint", standIn.origin, "--update-key", standIn.publicKey, "--update-installer", installer],
    });
    browser = await openBrowser();
    await browser.page.goto(host.url);
    await browser.page.evaluate(() => localStorage.setItem("dovrik.locale", "en"));
  });

  after(async () => {
    await browser?.close();
    await host?.stop();
    await standIn?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  const banner = () => browser.page.locator("[data-update-banner]");
  async function offered(version) {
    await browser.page.goto(host.origin);
    await banner().getByText(`Version ${version} is available`).waitFor({ timeout: 20_000 });
  }
  const wasInstalled = async () => (await readdir(folder)).includes("installed.deb");

  it("refuses every tampered or unusable update with the banner's error and installs nothing", async () => {
    const cases = [
      ["wrong hash", () => standIn.publish("99.0.0", { servedBytes: randomBytes(100_000) }), "does not match the published one"],
      ["truncated download", async () => {
        const bytes = randomBytes(100_000);
        await standIn.publish("99.0.0", { bytes, servedBytes: bytes.subarray(0, 60_000) });
      }, "does not match the published one"],
      ["wrong signature", async () => {
        standIn.state.document = standIn.state.document.replace("Test release", "Evil release");
      }, "signature could not be verified"],
      ["signature by another key", () => standIn.publish("99.0.0", { signer: standIn.otherKey }), "signature could not be verified"],
      ["older version", () => standIn.publish("0.1.0"), "not newer than the installed one"],
    ];
    for (const [name, spoil, reason] of cases) {
      await standIn.publish("99.0.0");
      await offered("99.0.0");
      await spoil();
      await banner().getByRole("button", { name: "Update and restart" }).click();
      const error = banner().locator("[data-update-error]");
      await error.waitFor({ timeout: 20_000 });
      assert.match(await error.innerText(), new RegExp(`^The update was not installed: .*${reason}`), name);
      assert.equal(await wasInstalled(), false, name);
      // The banner stays and the button can be pressed again.
      assert.equal(await banner().getByRole("button", { name: "Update and restart" }).isEnabled(), true, name);
    }
  });

  it("gives up on a server that stops answering after the 30 s limit, installing nothing", async () => {
    await standIn.publish("99.0.0");
    await offered("99.0.0");
    standIn.state.hang = true;
    await banner().getByRole("button", { name: "Update and restart" }).click();
    assert.equal(await banner().getByRole("button", { name: "Installing the update…" }).isDisabled(), true);
    assert.equal(await banner().getByRole("button", { name: "Later" }).isDisabled(), true);
    const error = banner().locator("[data-update-error]");
    await error.waitFor({ timeout: 45_000 });
    assert.match(await error.innerText(), /^The update was not installed: the update server did not answer/);
    assert.equal(await wasInstalled(), false);
    standIn.state.hang = false;
  });

  it("downloads, verifies and installs a valid update after a pre-update backup", async () => {
    const bytes = await standIn.publish("99.0.1");
    await offered("99.0.1");
    await banner().getByRole("button", { name: "Update and restart" }).click();
    for (let i = 0; i < 100 && !(await wasInstalled()); i += 1) await browser.page.waitForTimeout(100);
    assert.deepEqual(await readFile(installed()), bytes);
    const backups = await readdir(join(host.dataHome, "com.dovrik.app", "backups")).catch(() => []);
    assert.ok(backups.some((name) => name.includes("pre-update")), backups.join(", "));
  });

  it("hides the banner on Later", async () => {
    await standIn.publish("99.0.2");
    await offered("99.0.2");
    await banner().getByRole("button", { name: "Later" }).click();
    assert.equal(await banner().count(), 0);
  });
});
