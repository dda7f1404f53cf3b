import type { DbAdapter } from "@data/adapter";
import { deferred } from "@data/deferred";
import type { SettingsRepository } from "@data/settings/settingsRepository";
import type { CalendarReads } from "./calendarReads";
import type { CalendarRepository } from "./calendarRepository";

/**
 * The calendar's repository and reads for the repository bundles, with their code (the
 * recurrence engine and the time-zone library) loaded on the first read instead of with the
 * first chunk. Pages and widgets use them exactly like the eager ones.
 */
export function deferredCalendarRepository(db: DbAdapter): CalendarRepository {
  return deferred(async () => (await import("./calendarRepository")).createCalendarRepository(db));
}

export function deferredCalendarReads(
  db: DbAdapter,
  settings: Pick<SettingsRepository, "get">,
  repository: CalendarRepository = deferredCalendarRepository(db),
): CalendarReads {
  return deferred(async () =>
    (await import("./calendarReads")).createCalendarReads(db, settings, repository),
  );
}
