// The real window under the X server boots the same embedded bundle to the same first screen
// as browser mode.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { openBrowser } from "./support/browser.mjs";
import { startHost, testSession } from "./support/host.mjs";
import { hasDisplay, windowProbe } from "./support/window.mjs";

const navLabels = ["Сегодня", "Цели", "Задачи", "Привычки", "Здоровье", "Финансы", "Календарь", "Бизнес", "Собеседник", "Кабинет"];
const layoutProbe = "screen:nav[aria-label], [data-start-status]:not([data-start-status=loading])";

describe("application window", { skip: hasDisplay ? false : "no display" }, () => {
  let dataHome;

  // One host per data folder: the browser-mode host and the window take turns on it.
  async function withHost(work) {
    const host = await startHost({ dataHome });
    try {
      return await work(host);
    } finally {
      await host.stop();
    }
  }

  before(async () => {
    dataHome = await mkdtemp(join(tmpdir(), "dovrik-e2e-data-"));
    // The session is stored through the host, in the keyring the window reads too.
    await withHost((host) => host.bridge("session_set", { session: testSession("window") }));
  });

  after(async () => {
    if (dataHome) await rm(dataHome, { recursive: true, force: true });
  });

  it("boots to the layout, in the language of the time zone, like browser mode", async () => {
    const report = await windowProbe(layoutProbe, { dataHome, env: { TZ: "Europe/Moscow" } });
    assert.equal(report.ok, true, JSON.stringify(report));
    assert.equal(report.start_status, null, "no gate screen: the layout came first");
    assert.equal(report.lang, "ru");
    for (const label of navLabels) assert.ok(report.text.includes(label), `window shows ${label}`);

    await withHost(async (host) => {
      const browser = await openBrowser({ timezoneId: "Europe/Moscow" });
      try {
        await browser.page.goto(host.url);
        const nav = browser.page.getByRole("navigation", { name: "Главное меню" });
        await nav.waitFor();
        const browserText = await nav.innerText();
        for (const label of navLabels) assert.ok(browserText.includes(label), `browser shows ${label}`);
      } finally {
        await browser.close();
      }
    });
  });

  it("without a session shows the same signed-out screen", async () => {
    await withHost((host) => host.bridge("session_clear"));
    const report = await windowProbe(layoutProbe, { dataHome, env: { TZ: "Europe/Moscow" } });
    assert.equal(report.start_status, "signed_out", JSON.stringify(report));
  });
});
