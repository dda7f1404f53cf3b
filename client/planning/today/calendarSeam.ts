import type { AgendaOccurrence } from "@planning/calendar/calendarReads";

/**
 * The calendar as the Today page sees it: an occurrence reduced to what its widgets, rituals and
 * rules use, read through the calendar's exported reads.
 *
 * Invariants: occurrences are those overlapping the asked window, of visible calendars unless
 * asked for hidden ones too (then marked `hidden`: busy time, never listed); instants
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
  /** Its calendar is hidden: it takes up time but is not shown. */
  hidden: boolean;
  /** The calendar's own occurrence, for its event dialog and its done mark. */
  source?: AgendaOccurrence;
}

export function todayOccurrence(occurrence: AgendaOccurrence): CalendarOccurrence {
  return {
    eventId: occurrence.event.id,
    occurrenceKey: occurrence.key,
    start: occurrence.start,
    end: occurrence.end,
    allDay: occurrence.allDay,
    title: occurrence.title,
    colour: occurrence.color,
    goalId: occurrence.goal_id,
    goalWeight: occurrence.goal_weight,
    done: occurrence.done,
    hidden: occurrence.hidden,
    source: occurrence,
  };
}
