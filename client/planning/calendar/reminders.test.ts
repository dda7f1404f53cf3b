import { describe, expect, it } from "vitest";
import { expandEvents } from "./expansion";
import { dueReminders, reminderPass, type ReminderEnvironment } from "./reminders";
import { testEvent } from "./testEvents";

const noon = testEvent({
  id: "e",
  title: "Обед",
  start_utc: "2026-03-10T12:00:00.000Z",
  reminders: [10, 0],
});
const allDay = testEvent({ id: "a", start_date: "2026-03-10", reminders: [0] });
const occurrences = expandEvents([noon, allDay], {
  start: "2026-03-10T00:00:00.000Z",
  end: "2026-03-11T00:00:00.000Z",
});
const at = (time: string) => Date.parse(`2026-03-10T${time}.000Z`);

describe("due reminders", () => {
  it.each([
    ["11:49:59", []],
    ["11:50:00", [10]],
    ["11:51:59", [10]],
    ["11:52:00", []],
    ["12:00:30", [0]],
  ])("at %s fires %j", (time, expected) => {
    expect(dueReminders(occurrences, at(time), new Set()).map((r) => r.minutes)).toEqual(expected);
  });

  it("fires once per run and asks nothing outside the host or without permission", async () => {
    const shown: string[] = [];
    let clock = at("11:50:10");
    let permission: "granted" | "denied" = "granted";
    const env: ReminderEnvironment = {
      inHost: async () => true,
      permission: async () => permission,
      occurrences: async () => occurrences,
      notify: async (title, body) => void shown.push(`${title}: ${body}`),
      bodyOf: (r) => `${r.minutes} ${r.title}`,
      now: () => clock,
    };
    const fired = new Set<string>();
    await reminderPass(env, fired);
    clock = at("11:51:10");
    await reminderPass(env, fired);
    expect(shown).toEqual(["Dovrik: 10 Обед"]);
    clock = at("12:00:00");
    permission = "denied";
    expect(await reminderPass(env, fired)).toBe(0);
    expect(
      await reminderPass(
        { ...env, permission: async () => "granted", inHost: async () => false },
        fired,
      ),
    ).toBe(0);
  });
});
