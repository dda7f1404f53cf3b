import { domainMutation } from "@data/useDomainMutation";
import type { SeriesMode } from "./calendarRepository";
import type { EventPatch, EventValues, Occurrence } from "./model";
import { useCalendarRepositories } from "./useCalendarQueries";

/** The calendar's four changes; each marks "calendar" (and "today", which reads it) stale. */
const useCalendarMutation = domainMutation("calendar");

export function useCreateEvent() {
  const { calendar } = useCalendarRepositories();
  return useCalendarMutation((values: EventValues) => calendar.createEvent(values));
}

export interface OccurrenceUpdate {
  occurrence: Occurrence;
  patch: EventPatch;
  mode: SeriesMode;
  /** The occurrence's done mark after the edit, when the edit changes it. */
  done?: boolean;
}

export function useUpdateOccurrence() {
  const { calendar } = useCalendarRepositories();
  return useCalendarMutation(({ occurrence, patch, mode, done }: OccurrenceUpdate) =>
    calendar.updateOccurrence(occurrence, patch, mode, done),
  );
}

export function useRemoveOccurrence() {
  const { calendar } = useCalendarRepositories();
  return useCalendarMutation(({ occurrence, mode }: { occurrence: Occurrence; mode: SeriesMode }) =>
    calendar.deleteOccurrence(occurrence, mode),
  );
}

export function useSetDone() {
  const { calendar } = useCalendarRepositories();
  return useCalendarMutation(
    ({ occurrence, done }: { occurrence: Pick<Occurrence, "event" | "key">; done: boolean }) =>
      calendar.setDone(occurrence, done),
  );
}
