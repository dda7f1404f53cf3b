// The calendar in the real window under the X server: a due reminder reaches the session bus's
// notification server as a desktop notification (a stand-in server records it), and an .ics
// export is saved through the save dialog to the path chosen there, and the import's file input
// reads the file picked in the file chooser.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { access, mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { homedir, tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { after, before, describe, it } from "node:test";
import { fillText, ru } from "./support/catalogue.mjs";
import { startHost, testSession } from "./support/host.mjs";
import { insertRows } from "./support/seed.mjs";
import { hasDisplay, windowProbe } from "./support/window.mjs";

const hasSessionBus = Boolean(process.env.DBUS_SESSION_BUS_ADDRESS);
const CALENDAR = "def-cal-personal";

/** Owns org.freedesktop.Notifications on the session bus; `shown()` reads what it received. */
async function startNotificationServer(logFile) {
  const child = spawn("/usr/bin/python3", [new URL("./support/notification-server.py", import.meta.url).pathname, logFile], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  const errors = [];
  child.stderr.on("data", (chunk) => errors.push(chunk.toString()));
  await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).on("line", (line) => line === "ready" && resolve());
    child.on("exit", (code) => reject(new Error(`notification server exited with ${code}: ${errors.join("")}`)));
  });
  return {
    async shown() {
      const text = await readFile(logFile, "utf8").catch(() => "");
      return text.split("\n").filter(Boolean).map((line) => JSON.parse(line));
    },
    async stop() {
      if (child.exitCode !== null) return;
      const exited = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      await exited;
    },
  };
}

function timedEvent(id, title, start, minutes, reminders = []) {
  const startUtc = new Date(start).toISOString();
  const now = new Date().toISOString();
  return {
    id,
    calendar_id: CALENDAR,
    title,
    start_utc: startUtc,
    end_utc: new Date(Date.parse(startUtc) + minutes * 60_000).toISOString(),
    tz: "Europe/Moscow",
    reminders: JSON.stringify(reminders),
    created_at: now,
    updated_at: now,
  };
}

describe("calendar in the application window", { skip: hasDisplay && hasSessionBus ? false : "no display or session bus" }, () => {
  let dataHome;
  let session;

  // One host per data folder: the browser-mode host writes the data, then the window runs on it.
  async function withAccount(work) {
    const host = await startHost({ dataHome });
    try {
      const opened = await host.bridge("db_open", { googleSub: session.google_sub });
      assert.equal(opened.status, "ok");
      return await work(host);
    } finally {
      await host.stop();
    }
  }

  before(async () => {
    dataHome = await mkdtemp(join(tmpdir(), "dovrik-e2e-data-"));
    session = testSession("window-calendar");
    await withAccount(async (host) => {
      await host.bridge("session_set", { session });
      const now = new Date().toISOString();
      await insertRows(host.bridge, "calendars", [
        { id: CALENDAR, name: "Личный", color: "#4338ca", source: "local", created_at: now, updated_at: now },
      ]);
    });
  });

  after(async () => {
    if (dataHome) await rm(dataHome, { recursive: true, force: true });
  });

  it("shows a due reminder as one desktop notification", async () => {
    const notifications = await startNotificationServer(join(dataHome, "notifications.jsonl"));
    try {
      // Ten minutes before an event that starts in ten minutes less twenty seconds: due since
      // twenty seconds, so the first pass shows it and the pass a minute later, still within
      // the two minutes a reminder may be late, must not show it again.
      const start = Math.floor(Date.now() / 1000) * 1000 + 10 * 60_000 - 20_000;
      await withAccount((host) =>
        insertRows(host.bridge, "calendar_events", [timedEvent("e2e-window-reminder", "Созвон с командой", start, 30, [10])]),
      );
      const report = await windowProbe("linger:65", { dataHome, env: { TZ: "Europe/Moscow" } });
      assert.equal(report.ok, true, JSON.stringify(report));

      const body = ru.calendar.notification.replace("{min}", "10").replace("{title}", "Созвон с командой");
      const shown = await notifications.shown();
      assert.deepEqual(
        shown.map((n) => ({ summary: n.summary, body: n.body, app: n.hints["desktop-entry"] })),
        [{ summary: "Dovrik", body, app: "com.dovrik.app" }],
        JSON.stringify(shown),
      );
    } finally {
      await notifications.stop();
    }
  });

  it("saves an .ics export where the save dialog says", async () => {
    const first = Date.parse("2031-03-14T07:00:00.000Z");
    await withAccount((host) =>
      insertRows(host.bridge, "calendar_events", [
        timedEvent("e2e-ics-1", "Планёрка", first, 60),
        timedEvent("e2e-ics-2", "Обед, с коллегами; в кафе", first + 5 * 3600_000, 45),
      ]),
    );
    // The dialog only offers folders that exist; the name is the person's, not the suggested one.
    await mkdir(join(dataHome, "saved"));
    const target = join(dataHome, "saved", "мой календарь.ics");
    const plan = {
      path: target,
      clicks: [
        { selector: "nav a", text: ru.nav.calendar },
        { selector: "button", text: ru.calendar.ics.export },
      ],
    };
    const report = await windowProbe(`download:${JSON.stringify(plan)}`, { dataHome, env: { TZ: "Europe/Moscow" } });
    assert.equal(report.ok, true, JSON.stringify(report));
    assert.deepEqual(report.dialogs, [{ save: true, suggested_name: "dovrik-calendar.ics" }]);

    const ics = await readFile(target, "utf8");
    const lines = ics.split("\r\n");
    assert.equal(lines[0], "BEGIN:VCALENDAR");
    assert.equal(lines.at(-2), "END:VCALENDAR");
    assert.ok(lines.includes("VERSION:2.0"));
    // Every event of the calendar once (the other tests' events are there too).
    const summaries = lines.filter((line) => line.startsWith("SUMMARY:"));
    for (const summary of ["SUMMARY:Планёрка", "SUMMARY:Обед\\, с коллегами\\; в кафе"]) {
      assert.equal(summaries.filter((line) => line === summary).length, 1, summary);
    }
    assert.equal(lines.filter((line) => line === "BEGIN:VEVENT").length, summaries.length);
    assert.match(ics, /\r\nDTSTART;TZID=Europe\/Moscow:20310314T100000\r\n/);
    // The page hears that the file was saved, and only then says so.
    assert.deepEqual(report.page_heard, { name: "dovrik-calendar.ics", outcome: "saved" });
    assert.ok(report.toasts.includes(fillText(ru.calendar.ics.exported, { n: summaries.length })), JSON.stringify(report.toasts));
  });

  it("saves nothing when the save dialog is cancelled", async () => {
    const plan = {
      path: "",
      clicks: [
        { selector: "nav a", text: ru.nav.calendar },
        { selector: "button", text: ru.calendar.ics.export },
      ],
    };
    const report = await windowProbe(`download:${JSON.stringify(plan)}`, { dataHome, env: { TZ: "Europe/Moscow" } });
    assert.equal(report.ok, true, JSON.stringify(report));
    assert.match(report.error, /cancel/i);
    assert.deepEqual(report.page_heard, { name: "dovrik-calendar.ics", outcome: "cancelled" });
    assert.deepEqual(report.toasts, [], "no word of an export that did not happen");
    // Not put where WebKit saves unasked downloads either.
    for (const folder of [homedir(), join(homedir(), "Downloads"), join(dataHome, "saved")]) {
      await assert.rejects(access(join(folder, "dovrik-calendar.ics")), `nothing in ${folder}`);
    }
  });

  it("imports the .ics file picked in the file chooser", async () => {
    const file = join(dataHome, "из почты.ics");
    const ics = [
      "BEGIN:VCALENDAR",
      "VERSION:2.0",
      "PRODID:-//e2e//RU",
      "BEGIN:VEVENT",
      "UID:e2e-window-import@example.org",
      "DTSTAMP:20310101T000000Z",
      "DTSTART:20310320T090000Z",
      "DTEND:20310320T100000Z",
      "SUMMARY:Встреча из приглашения",
      "END:VEVENT",
      "END:VCALENDAR",
      "",
    ].join("\r\n");
    await writeFile(file, ics);
    const plan = {
      path: file,
      clicks: [
        { selector: "nav a", text: ru.nav.calendar },
        { selector: "button", text: ru.calendar.ics.import },
      ],
      expect: fillText(ru.calendar.ics.imported, { n: 1 }),
    };
    const report = await windowProbe(`upload:${JSON.stringify(plan)}`, { dataHome, env: { TZ: "Europe/Moscow" } });
    assert.equal(report.ok, true, JSON.stringify(report));
    assert.equal(report.dialogs.length, 1, "one file chooser opened");

    const rows = await withAccount((host) =>
      host.bridge("db_query", {
        sql: "SELECT calendar_id, start_utc, end_utc FROM calendar_events WHERE title = ? AND deleted_at IS NULL",
        params: ["Встреча из приглашения"],
      }),
    );
    assert.deepEqual(rows, [{ calendar_id: CALENDAR, start_utc: "2031-03-20T09:00:00.000Z", end_utc: "2031-03-20T10:00:00.000Z" }]);
  });
});
