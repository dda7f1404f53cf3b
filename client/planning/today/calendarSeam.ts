import { type ComponentType, createContext, useContext } from "react";

/**
 * What the Today page needs from the calendar, and nothing more. The calendar domain plugs in
 * here: `CalendarSeamContext` is provided with its reads once they exist; until then the stand-in
 * answers with no occurrences, so every calendar widget shows its empty form.
 *
 * Invariants: occurrences are those of visible calendars overlapping the asked window; instants
 * are ISO 8601 UTC; all-day occurrences span the UTC midnights of their first and after-last day.
 */

/** 0 none, 1 indirect, 2 direct. */
export type GoalWeight = 0 | 1 | 2;

export interface CalendarOccurrence {
  eventId: string;
  /** Identifies the occurrence within its event (its start instant, or its date when all-day). */
  occurrenceKey: string;
  start: string;
  end: string;
  allDay: boolean;
  title: string;
  colour: string | null;
  goalId: string | null;
  goalWeight: GoalWeight;
  done: boolean;
}

export interface CalendarSeam {
  /** Expanded occurrences of visible calendars between two instants. */
  occurrencesBetween(fromIso: string, toIso: string): Promise<CalendarOccurrence[]>;
  /** Sets or removes an occurrence's done mark. */
  setDone(occurrence: CalendarOccurrence, done: boolean): Promise<void>;
  /** The calendar's event dialog for one occurrence; titles open it when present. */
  EventDialog?: ComponentType<{ occurrence: CalendarOccurrence; onClose: () => void }>;
}

/** The stand-in until the calendar domain provides its reads: a calendar with nothing in it. */
export const emptyCalendar: CalendarSeam = {
  occurrencesBetween: async () => [],
  setDone: async () => {},
};

export const CalendarSeamContext = createContext<CalendarSeam>(emptyCalendar);

export function useCalendarSeam(): CalendarSeam {
  return useContext(CalendarSeamContext);
}
