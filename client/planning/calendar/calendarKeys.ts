/** Cached reads of the calendar screens; all begin with "calendar". */
export const calendarKeys = {
  all: ["calendar"] as const,
  calendars: ["calendar", "calendars"] as const,
  /** The visible calendars' occurrences in a window. */
  occurrences: (start: string, end: string) => ["calendar", "occ", start, end] as const,
  /** The visible calendars' events with a rule, which every window expands. */
  series: ["calendar", "series"] as const,
  done: (start: string, end: string) => ["calendar", "done", start, end] as const,
  /** Goal titles change with goals, so this read lives under the goals domain. */
  goalOptions: ["goals", "calendarOptions"] as const,
  linkedGoal: (id: string) => ["goals", "calendarLinked", id] as const,
};
