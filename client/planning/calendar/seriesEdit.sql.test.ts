import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createCalendarRepository, type CalendarRepository, isDone } from "./calendarRepository";
import type { EventPatch, EventValues } from "./model";
import type { SeriesMode } from "./seriesEdit";
import { ruleMovedBy } from "./seriesEdit";

let db: TestDatabase;
let repo: CalendarRepository;
beforeEach(async () => {
  db = await openMigratedDatabase();
  repo = createCalendarRepository(db.adapter);
});
afterEach(() => db.close());

const march = { start: "2026-03-01T00:00:00.000Z", end: "2026-04-01T00:00:00.000Z" };
const occurrences = () => repo.occurrences(march.start, march.end);

async function create(fields: Partial<EventValues>) {
  const calendar = await repo.ensureDefaultCalendar();
  return repo.createEvent({
    calendar_id: calendar.id,
    title: "Встреча",
    note: null,
    location: null,
    start_utc: null,
    end_utc: null,
    tz: "Europe/Berlin",
    start_date: null,
    end_date: null,
    rrule: null,
    reminders: [],
    goal_id: null,
    goal_weight: 0,
    ...fields,
  });
}

// Berlin is UTC+1 in March until the 29th: 09:00 there is 08:00Z.
const wednesdays = {
  start_utc: "2026-03-04T08:00:00.000Z",
  end_utc: "2026-03-04T09:00:00.000Z",
  rrule: "FREQ=WEEKLY;BYDAY=WE",
};
const toThursday = (day: string): EventPatch => ({
  start_utc: `2026-03-${day}T08:00:00.000Z`,
  end_utc: `2026-03-${day}T09:00:00.000Z`,
});

interface Case {
  name: string;
  event: Partial<EventValues>;
  /** Done marks before the edit, by occurrence index. */
  doneBefore?: number[];
  edit: { index: number; patch: EventPatch; mode: SeriesMode; done?: boolean };
  /** The starts (or start days) afterwards, and which of them are done. */
  starts: string[];
  done?: string[];
}

const cases: Case[] = [
  {
    name: "a weekly series' first occurrence moved to Thursday with 'following' repeats on Thursdays",
    event: wednesdays,
    edit: { index: 0, patch: toThursday("05"), mode: "following" },
    starts: ["03-05", "03-12", "03-19", "03-26"].map((d) => `2026-${d}T08:00:00.000Z`),
  },
  {
    name: "a weekly series moved by a day with 'all' repeats on the new day, the dropped one included",
    event: wednesdays,
    edit: { index: 1, patch: toThursday("12"), mode: "all" },
    starts: ["03-05", "03-12", "03-19", "03-26"].map((d) => `2026-${d}T08:00:00.000Z`),
  },
  {
    name: "'following' moves the rest of a two-day series by a day and keeps the days before",
    event: { ...wednesdays, rrule: "FREQ=WEEKLY;BYDAY=MO,WE" },
    edit: { index: 2, patch: toThursday("12"), mode: "following" },
    // Summer time from the 29th: 09:00 in Berlin is then 07:00Z.
    starts: [
      ...["03-04", "03-09", "03-12", "03-17", "03-19", "03-24", "03-26"].map(
        (d) => `2026-${d}T08:00:00.000Z`,
      ),
      "2026-03-31T07:00:00.000Z",
    ],
  },
  {
    name: "'following' with the repeat set to none stops repeating",
    event: wednesdays,
    edit: { index: 2, patch: { ...toThursday("19"), rrule: null }, mode: "following" },
    starts: ["03-04", "03-11", "03-19"].map((d) => `2026-${d}T08:00:00.000Z`),
  },
  {
    name: "'following' without a rule in the patch keeps repeating",
    event: wednesdays,
    edit: { index: 2, patch: { title: "Новое" }, mode: "following" },
    starts: ["03-04", "03-11", "03-18", "03-25"].map((d) => `2026-${d}T08:00:00.000Z`),
  },
  {
    name: "a monthly series on the 4th moved to the 5th with 'all' repeats on the 5th",
    event: { ...wednesdays, rrule: "FREQ=MONTHLY;BYMONTHDAY=4" },
    edit: { index: 0, patch: toThursday("05"), mode: "all" },
    starts: ["2026-03-05T08:00:00.000Z"],
  },
  {
    name: "an all-day series on Mondays moved a day later with 'all' repeats on Tuesdays",
    event: { start_date: "2026-03-02", end_date: "2026-03-03", rrule: "FREQ=WEEKLY;BYDAY=MO" },
    edit: { index: 0, patch: { start_date: "2026-03-03", end_date: "2026-03-04" }, mode: "all" },
    starts: ["2026-03-03", "2026-03-10", "2026-03-17", "2026-03-24", "2026-03-31"],
  },
  {
    name: "done ticked while saving 'this' marks the override, not the replaced occurrence",
    event: wednesdays,
    edit: { index: 1, patch: toThursday("12"), mode: "this", done: true },
    starts: ["03-04", "03-12", "03-18", "03-25"].map((d) => `2026-${d}T08:00:00.000Z`),
    done: ["2026-03-12T08:00:00.000Z"],
  },
  {
    name: "done ticked while saving 'following' marks the new series' first occurrence",
    event: wednesdays,
    edit: { index: 1, patch: { title: "Новое" }, mode: "following", done: true },
    starts: ["03-04", "03-11", "03-18", "03-25"].map((d) => `2026-${d}T08:00:00.000Z`),
    done: ["2026-03-11T08:00:00.000Z"],
  },
  {
    name: "a done mark follows a single event to its new time",
    event: { start_utc: "2026-03-04T08:00:00.000Z", end_utc: "2026-03-04T09:00:00.000Z" },
    doneBefore: [0],
    edit: { index: 0, patch: toThursday("05"), mode: "all" },
    starts: ["2026-03-05T08:00:00.000Z"],
    done: ["2026-03-05T08:00:00.000Z"],
  },
  {
    name: "done marks follow their occurrences when the whole series moves, and into a split",
    event: wednesdays,
    doneBefore: [0, 2],
    edit: { index: 1, patch: toThursday("12"), mode: "all" },
    starts: ["03-05", "03-12", "03-19", "03-26"].map((d) => `2026-${d}T08:00:00.000Z`),
    done: ["2026-03-05T08:00:00.000Z", "2026-03-19T08:00:00.000Z"],
  },
  {
    name: "done marks after a 'following' split move to the new series",
    event: wednesdays,
    doneBefore: [0, 3],
    edit: { index: 1, patch: toThursday("12"), mode: "following" },
    starts: ["03-04", "03-12", "03-19", "03-26"].map((d) => `2026-${d}T08:00:00.000Z`),
    done: ["2026-03-04T08:00:00.000Z", "2026-03-26T08:00:00.000Z"],
  },
  {
    name: "unticking done while moving a single event leaves it not done",
    event: { start_utc: "2026-03-04T08:00:00.000Z", end_utc: "2026-03-04T09:00:00.000Z" },
    doneBefore: [0],
    edit: { index: 0, patch: toThursday("05"), mode: "all", done: false },
    starts: ["2026-03-05T08:00:00.000Z"],
    done: [],
  },
];

describe("editing occurrences", () => {
  it.each(cases)("$name", async ({ event, doneBefore = [], edit, starts, done = [] }) => {
    await create(event);
    const before = await occurrences();
    for (const index of doneBefore) await repo.setDone(before[index]!, true);
    await repo.updateOccurrence(before[edit.index]!, edit.patch, edit.mode, edit.done);
    const after = await occurrences();
    const marks = await repo.doneSet(march.start, march.end);
    const keyOf = (o: (typeof after)[number]) => (o.allDay ? o.startDate : o.start);
    expect(after.map(keyOf)).toEqual(starts);
    expect(after.filter((o) => isDone(marks, o)).map(keyOf)).toEqual(done);
    // No mark is left on an occurrence that no longer exists.
    const [{ n }] = (await db.adapter.query("SELECT count(*) AS n FROM event_done")) as [
      { n: number },
    ];
    expect(n).toBe(done.length);
  });
});

describe("a rule carried along with its series", () => {
  it.each([
    ["FREQ=WEEKLY;BYDAY=WE", 1, "2026-03-05", "FREQ=WEEKLY;BYDAY=TH"],
    ["FREQ=WEEKLY;BYDAY=SA,SU", 2, "2026-03-09", "FREQ=WEEKLY;BYDAY=MO,TU"],
    ["FREQ=WEEKLY;BYDAY=MO;COUNT=4", -1, "2026-03-01", "FREQ=WEEKLY;BYDAY=SU;COUNT=4"],
    ["FREQ=MONTHLY;BYDAY=2WE", 1, "2026-03-12", "FREQ=MONTHLY;BYDAY=2TH"],
    ["FREQ=MONTHLY;BYDAY=-1FR", 3, "2026-03-30", "FREQ=MONTHLY;BYDAY=-1MO"],
    ["FREQ=MONTHLY;BYMONTHDAY=31", 1, "2026-04-01", "FREQ=MONTHLY;BYMONTHDAY=1"],
    ["FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=4", 1, "2026-03-05", "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=5"],
    ["FREQ=DAILY", 3, "2026-03-07", "FREQ=DAILY"],
  ])("%s moved by %i days to %s is %s", (rule, days, day, moved) => {
    expect(ruleMovedBy(rule, days, day)).toBe(moved);
  });
});
