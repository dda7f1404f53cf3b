// An update published on the reference server with scripts/publish-update.sh reaches a running
// app, is verified and goes to the (stand-in) installer.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmod, mkdir, mkdtemp, readFile, readdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { openBrowser } from "./support/browser.mjs";
import { startSignedInHost } from "./support/host.mjs";
import { startServer } from "./support/server.mjs";

const repo = new URL("../", import.meta.url).pathname;

describe("an update published on the reference server", () => {
  let folder;
  let server;
  let host;
  let browser;

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), "dovrik-e2e-publish-"));
    // A small package named and versioned as the application's next release.
    const tree = join(folder, "tree");
    await mkdir(join(tree, "DEBIAN"), { recursive: true });
    const arch = execFileSync("dpkg", ["--print-architecture"]).toString().trim();
    await writeFile(
      join(tree, "DEBIAN", "control"),
      `Package: dovrik\nVersion: 99.1.0\nArchitecture: ${arch}\nMaintainer: Test <t@example.org>\nDescription: test\n`,
    );
    execFileSync("dpkg-deb", ["--build", tree, join(folder, `dovrik_99.1.0_${arch}.deb`)], { stdio: "ignore" });
    execFileSync("minisign", ["-G", "-W", "-p", join(folder, "k.pub"), "-s", join(folder, "k.key")], { stdio: "ignore" });
    const publicKey = (await readFile(join(folder, "k.pub"), "utf8")).split("\n")[1].trim();
    const installer = join(folder, "install.sh");
    await writeFile(installer, `#!/bin/sh\ncp "$1" '${join(folder, "installed.deb")}'\n`);
    await chmod(installer, 0o755);

    const updates = join(folder, "updates");
    server = await startServer({ allowedOrigins: [], updatesDir: updates });
    execFileSync(
      join(repo, "scripts/publish-update.sh"),
      [join(folder, `dovrik_99.1.0_${arch}.deb`), updates, server.origin, join(folder, "k.key"), "Faster"],
      { stdio: "ignore" },
    );
    host = await startSignedInHost("updates-published", {
      args: ["--update-endpoint", server.origin, "--update-key", publicKey, "--update-installer", installer],
    });
    browser = await openBrowser();
    await browser.page.goto(host.url);
    await browser.page.evaluate(() => localStorage.setItem("dovrik.locale", "en"));
  });

  after(async () => {
    await browser?.close();
    await host?.stop();
    await server?.remove();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  it("is offered, verified and installed", async () => {
    const page = browser.page;
    await page.goto(host.origin);
    const banner = page.locator("[data-update-banner]");
    await banner.getByText("Version 99.1.0 is available").waitFor({ timeout: 20_000 });
    await banner.getByRole("button", { name: "Update and restart" }).click();
    for (let i = 0; i < 100 && !(await readdir(folder)).includes("installed.deb"); i += 1) await page.waitForTimeout(100);
    const arch = execFileSync("dpkg", ["--print-architecture"]).toString().trim();
    assert.deepEqual(
      await readFile(join(folder, "installed.deb")),
      await readFile(join(folder, `dovrik_99.1.0_${arch}.deb`)),
    );
  });
});
