import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createCalendarRepository, type CalendarRepository } from "./calendarRepository";
import { readIcs, writeIcs } from "./ics";
import type { EventValues } from "./model";

/**
 * Our reading and expansion of .ics files against python3-icalendar with
 * python3-recurring-ical-events (testing/expand_ics.py): real-world files that python3-icalendar
 * ships, and a file of our own export.
 */

const python = "/usr/bin/python3";
const script = new URL("./testing/expand_ics.py", import.meta.url).pathname;
const samples = "/usr/lib/python3/dist-packages/icalendar/tests";
const oracleReady =
  existsSync(python) &&
  spawnSync(python, ["-c", "import icalendar, recurring_ical_events"]).status === 0;

let db: TestDatabase;
let repo: CalendarRepository;
let folder: string;
beforeEach(async () => {
  db = await openMigratedDatabase();
  repo = createCalendarRepository(db.adapter);
  folder = mkdtempSync(join(tmpdir(), "dovrik-ics-"));
});
afterEach(() => {
  db.close();
  rmSync(folder, { recursive: true, force: true });
});

function oracle(path: string, from: string, to: string): [string, string][] {
  const run = spawnSync(python, [script, path, from, to], { encoding: "utf8" });
  if (run.status !== 0) throw new Error(run.stderr);
  return JSON.parse(run.stdout) as [string, string][];
}

/** Our occurrences of a file in [from, to) (UTC days), as the oracle prints them. */
async function ours(text: string, from: string, to: string): Promise<[string, string][]> {
  const calendar = await repo.ensureDefaultCalendar();
  await db.adapter.execute("UPDATE calendar_events SET deleted_at = 'x'");
  await repo.importEvents(calendar.id, readIcs(text, "UTC"));
  const found = await repo.occurrences(`${from}T00:00:00.000Z`, `${to}T00:00:00.000Z`);
  return found
    .map((o): [string, string] => [o.event.title, o.allDay ? (o.startDate ?? "") : o.start])
    .sort((a, b) => (a[0] + a[1] < b[0] + b[1] ? -1 : a[0] + a[1] > b[0] + b[1] ? 1 : 0));
}

describe.skipIf(!oracleReady)(".ics against an independent expansion", () => {
  it.each([
    // A Windows zone name, with the file's VTIMEZONE.
    ["timezone_same_start.ics", "2017-02-23", "2017-02-26"],
    // A weekday series across the change to winter time.
    ["x_location.ics", "2016-10-27", "2017-01-10"],
    // EXDATEs by zone and in UTC, and an UNTIL in UTC that falls on an occurrence.
    ["recurrence.ics", "1996-03-30", "2012-08-01"],
    ["timezoned.ics", "2012-02-12", "2012-02-20"],
  ])("%s gives the same occurrences", async (name, from, to) => {
    const path = join(samples, name);
    const expected = oracle(path, from, to);
    expect(expected.length).toBeGreaterThan(0);
    expect(await ours(readFileSync(path, "utf8"), from, to)).toEqual(expected);
  });

  it("reads our own export as we do", async () => {
    const home = await repo.ensureDefaultCalendar();
    const base: Omit<EventValues, "title" | "tz" | "start_utc" | "end_utc" | "rrule"> = {
      calendar_id: home.id,
      note: null,
      location: null,
      start_date: null,
      end_date: null,
      reminders: [],
      goal_id: null,
      goal_weight: 0,
    };
    const series: [string, string, string, string][] = [
      // title, zone, start, rule (UNTIL on the zone's wall clock, as stored); each start is one
      // of its rule's dates, as the form writes them (the other program counts a start that is
      // not, this one does not)
      ["Berlin", "Europe/Berlin", "2026-03-02T08:00:00.000Z", "FREQ=WEEKLY;BYDAY=MO,TH"],
      [
        "Kathmandu",
        "Asia/Kathmandu",
        "2026-03-02T03:15:00.000Z",
        "FREQ=DAILY;UNTIL=20260320T091500Z",
      ],
      [
        "New York",
        "America/New_York",
        "2026-03-27T13:00:00.000Z",
        "FREQ=MONTHLY;BYDAY=-1FR;COUNT=6",
      ],
      [
        "Sydney",
        "Australia/Sydney",
        "2026-03-31T22:00:00.000Z",
        "FREQ=WEEKLY;INTERVAL=2;UNTIL=20260630T235959Z",
      ],
    ];
    for (const [title, tz, start, rrule] of series) {
      await repo.createEvent({
        ...base,
        title,
        tz,
        start_utc: start,
        end_utc: new Date(Date.parse(start) + 3_600_000).toISOString(),
        rrule,
      });
    }
    await repo.createEvent({
      ...base,
      title: "Отпуск",
      tz: null,
      start_utc: null,
      end_utc: null,
      start_date: "2026-03-05",
      end_date: "2026-03-07",
      rrule: "FREQ=MONTHLY;UNTIL=20260605T235959Z",
    });
    const text = writeIcs(await repo.eventsOfCalendar(home.id), "2026-03-01T00:00:00.000Z");
    const path = join(folder, "export.ics");
    writeFileSync(path, text);
    const [from, to] = ["2026-03-01", "2026-09-01"];
    const before = (await repo.occurrences(`${from}T00:00:00.000Z`, `${to}T00:00:00.000Z`))
      .map((o): [string, string] => [o.event.title, o.allDay ? (o.startDate ?? "") : o.start])
      .sort((a, b) => (a[0] + a[1] < b[0] + b[1] ? -1 : 1));
    expect(oracle(path, from, to)).toEqual(before);
    expect(await ours(text, from, to)).toEqual(before);
  });
});
