import type { Occurrence } from "./model";

/**
 * Desktop reminders: which (occurrence, offset) combinations are due at a moment.
 *
 * Invariants:
 * - A reminder R minutes before a timed occurrence fires when its fire time (start − R) is not in
 *   the future and less than 120 s in the past, once per (event id, key, R) in a run of the
 *   interface; all-day occurrences have no desktop reminders.
 * - A pass fails as a whole or not at all; a failed pass is ignored and the next one runs a
 *   minute later.
 */

export const reminderIntervalMs = 60_000;
const lateLimitMs = 120_000;
const MINUTE_MS = 60_000;

export interface DueReminder {
  id: string;
  title: string;
  minutes: number;
}

/** The scan window of a pass at `now`: one minute back to one day and one minute ahead. */
export function reminderWindow(now: number) {
  return {
    start: new Date(now - MINUTE_MS).toISOString(),
    end: new Date(now + 24 * 60 * MINUTE_MS + MINUTE_MS).toISOString(),
  };
}

export function dueReminders(
  occurrences: readonly Occurrence[],
  now: number,
  fired: ReadonlySet<string>,
): DueReminder[] {
  const due: DueReminder[] = [];
  for (const occurrence of occurrences) {
    if (occurrence.allDay) continue;
    const start = Date.parse(occurrence.start);
    for (const minutes of new Set(occurrence.event.reminders)) {
      const fireAt = start - minutes * MINUTE_MS;
      const id = `${occurrence.event.id}|${occurrence.key}|${minutes}`;
      if (fireAt <= now && now - fireAt < lateLimitMs && !fired.has(id)) {
        due.push({ id, title: occurrence.event.title, minutes });
      }
    }
  }
  return due;
}

export interface ReminderEnvironment {
  /** Whether this run of the interface is inside the host (window or browser mode). */
  inHost(): Promise<boolean>;
  permission(): Promise<"granted" | "denied" | "default">;
  occurrences(start: string, end: string): Promise<Occurrence[]>;
  notify(title: string, body: string): Promise<void>;
  bodyOf(reminder: DueReminder): string;
  now(): number;
}

/** One pass; the fired set lives as long as the interface. */
export async function reminderPass(env: ReminderEnvironment, fired: Set<string>): Promise<number> {
  if (!(await env.inHost())) return 0;
  if ((await env.permission()) !== "granted") return 0;
  const now = env.now();
  const window = reminderWindow(now);
  const due = dueReminders(await env.occurrences(window.start, window.end), now, fired);
  for (const reminder of due) {
    fired.add(reminder.id);
    await env.notify("Dovrik", env.bodyOf(reminder));
  }
  return due.length;
}

/** Runs a pass at once and then every minute until the returned stop is called. */
export function startReminders(env: ReminderEnvironment): () => void {
  const fired = new Set<string>();
  let running = false;
  const pass = () => {
    if (running) return;
    running = true;
    reminderPass(env, fired)
      .catch(() => undefined)
      .finally(() => {
        running = false;
      });
  };
  pass();
  const timer = setInterval(pass, reminderIntervalMs);
  return () => clearInterval(timer);
}
