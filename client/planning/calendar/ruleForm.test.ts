import { describe, expect, it } from "vitest";
import { expandEvent } from "./expansion";
import { formFromRule, noRepeat, type RepeatForm, ruleFromForm } from "./ruleForm";
import { splitRule } from "./seriesSplit";
import { testEvent } from "./testEvents";

const form = (fields: Partial<RepeatForm>): RepeatForm => ({ ...noRepeat, ...fields });

describe("form → rule → form", () => {
  it.each([
    { fields: { repeat: "none" }, day: "2026-03-10", rule: null },
    { fields: { repeat: "daily" }, day: "2026-03-10", rule: "FREQ=DAILY" },
    { fields: { repeat: "weekdays" }, day: "2026-03-10", rule: "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR" },
    { fields: { repeat: "weekly" }, day: "2026-03-10", rule: "FREQ=WEEKLY;BYDAY=TU" },
    {
      fields: { repeat: "weekly", weekdays: ["FR", "MO"] },
      day: "2026-03-10",
      rule: "FREQ=WEEKLY;BYDAY=MO,FR",
    },
    { fields: { repeat: "monthly_day" }, day: "2026-01-31", rule: "FREQ=MONTHLY;BYMONTHDAY=31" },
    { fields: { repeat: "monthly_nth" }, day: "2026-03-10", rule: "FREQ=MONTHLY;BYDAY=2TU" },
    { fields: { repeat: "monthly_nth" }, day: "2026-03-29", rule: "FREQ=MONTHLY;BYDAY=-1SU" },
    {
      fields: { repeat: "yearly" },
      day: "2026-03-10",
      rule: "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=10",
    },
    {
      fields: { repeat: "daily", end: "until", until: "2026-04-01" },
      day: "2026-03-10",
      rule: "FREQ=DAILY;UNTIL=20260401T235959Z",
    },
    {
      fields: { repeat: "daily", end: "count", count: "4.9" },
      day: "2026-03-10",
      rule: "FREQ=DAILY;COUNT=4",
    },
    {
      fields: { repeat: "daily", end: "count", count: "0" },
      day: "2026-03-10",
      rule: "FREQ=DAILY;COUNT=1",
    },
    {
      fields: { repeat: "daily", end: "count", count: "abc" },
      day: "2026-03-10",
      rule: "FREQ=DAILY;COUNT=1",
    },
  ] as const)("$fields.repeat on $day writes $rule", ({ fields, day, rule }) => {
    const written = ruleFromForm(form(fields as Partial<RepeatForm>), day);
    expect(written).toBe(rule);
    const back = formFromRule(written);
    expect(back.repeat).toBe(fields.repeat);
    expect(ruleFromForm(back, day)).toBe(rule);
  });

  it.each([
    ["RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", { repeat: "weekly", weekdays: ["MO", "WE"] }],
    ["FREQ=MONTHLY;BYDAY=MO;BYSETPOS=1", { repeat: "monthly_nth" }],
    ["FREQ=HOURLY", { repeat: "none" }],
    ["nonsense", { repeat: "none" }],
    ["FREQ=DAILY;UNTIL=20260401", { repeat: "daily", end: "until", until: "2026-04-01" }],
  ])("reads %s", (rule, expected) => {
    expect(formFromRule(rule)).toMatchObject(expected);
  });
});

describe("splitting a series", () => {
  const tenDaily = testEvent({
    start_utc: "2026-03-01T09:00:00.000Z",
    tz: "Europe/Berlin",
    rrule: "FREQ=DAILY;COUNT=10",
  });
  const window = { start: "2026-02-01T00:00:00.000Z", end: "2026-05-01T00:00:00.000Z" };
  const keys = (event: ReturnType<typeof testEvent>) =>
    expandEvent(event, window).map((o) => o.key);

  it("splits COUNT=10 at the fourth occurrence into three and seven, losing none", () => {
    const all = keys(tenDaily);
    const fourth = all[3]!;
    const { earlier, later } = splitRule(tenDaily, fourth);
    expect([earlier, later]).toEqual(["FREQ=DAILY;COUNT=3", "FREQ=DAILY;COUNT=7"]);
    const before = keys({ ...tenDaily, rrule: earlier });
    const after = keys({ ...tenDaily, start_utc: fourth, rrule: later });
    expect([...before, ...after]).toEqual(all);
  });

  it("counts across a daylight-saving change and leaves the first occurrence nothing before it", () => {
    const crossing = { ...tenDaily, start_utc: "2026-03-27T08:00:00.000Z" };
    const all = keys(crossing);
    expect(splitRule(crossing, all[5]!)).toEqual({
      earlier: "FREQ=DAILY;COUNT=5",
      later: "FREQ=DAILY;COUNT=5",
    });
    expect(splitRule(crossing, all[0]!)).toEqual({ earlier: null, later: "FREQ=DAILY;COUNT=10" });
  });

  it("ends a timed series one wall-clock second before the split, an all-day one a day before", () => {
    const open = { ...tenDaily, rrule: "FREQ=WEEKLY;UNTIL=20270101T000000Z" };
    const key = "2026-04-05T08:00:00.000Z"; // 10:00 in Berlin, summer time
    expect(splitRule(open, key)).toEqual({
      earlier: "FREQ=WEEKLY;UNTIL=20260405T095959Z",
      later: "FREQ=WEEKLY;UNTIL=20270101T000000Z",
    });
    expect(keys({ ...open, rrule: splitRule(open, key).earlier }).at(-1)).toBe(
      "2026-03-29T08:00:00.000Z",
    );
    const allDay = testEvent({ start_date: "2026-03-01", rrule: "FREQ=WEEKLY" });
    expect(splitRule(allDay, "2026-03-15").earlier).toBe("FREQ=WEEKLY;UNTIL=20260314T235959Z");
    expect(keys({ ...allDay, rrule: splitRule(allDay, "2026-03-15").earlier })).toEqual([
      "2026-03-01",
      "2026-03-08",
    ]);
  });
});
