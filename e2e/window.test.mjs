// The real window under the X server boots the same embedded bundle to the same first screen
// as browser mode.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openBrowser } from "./support/browser.mjs";
import { startSignedInHost } from "./support/host.mjs";
import { hasDisplay, windowProbe } from "./support/window.mjs";

const navLabels = ["Сегодня", "Цели", "Задачи", "Привычки", "Здоровье", "Финансы", "Календарь", "Бизнес", "Собеседник", "Кабинет"];
const layoutProbe = "screen:nav[aria-label], [data-start-status]:not([data-start-status=loading])";

describe("application window", { skip: hasDisplay ? false : "no display" }, () => {
  let host;

  before(async () => {
    // The session is stored through the host, in the keyring the window reads too.
    host = await startSignedInHost("window");
  });

  after(async () => {
    await host?.stop();
  });

  it("boots to the layout, in the language of the time zone, like browser mode", async () => {
    const report = await windowProbe(layoutProbe, { dataHome: host.dataHome, env: { TZ: "Europe/Moscow" } });
    assert.equal(report.ok, true, JSON.stringify(report));
    assert.equal(report.start_status, null, "no gate screen: the layout came first");
    assert.equal(report.lang, "ru");
    for (const label of navLabels) assert.ok(report.text.includes(label), `window shows ${label}`);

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

  it("without a session shows the same signed-out screen", async () => {
    await host.bridge("session_clear");
    const report = await windowProbe(layoutProbe, { dataHome: host.dataHome, env: { TZ: "Europe/Moscow" } });
    assert.equal(report.start_status, "signed_out", JSON.stringify(report));
  });
});
