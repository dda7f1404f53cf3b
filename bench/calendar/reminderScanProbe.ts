// Loaded into the host's page by reminder-scan.mjs: the real repository over the real bridge.
import { createDbAdapter } from "@data/adapter";
import { invoke } from "@data/bridge/invoke";
import { createCalendarRepository } from "@planning/calendar/calendarRepository";
import { dueReminders, reminderWindow } from "@planning/calendar/reminders";

const calendar = createCalendarRepository(createDbAdapter(invoke));

async function measure() {
  const now = Date.now();
  const start = performance.now();
  const window = reminderWindow(now);
  const occurrences = await calendar.reminderOccurrences(window.start, window.end);
  const read = performance.now();
  const due = dueReminders(occurrences, now, new Set());
  const done = performance.now();
  return { read: read - start, scan: done - read, total: done - start, occurrences: occurrences.length, due: due.length };
}

(window as unknown as { __calendarReminderBench: typeof measure }).__calendarReminderBench = measure;
