import { durationText } from "@planning/calendar/calendarReads";

/** Whole minutes as "1 ч 30 мин", "2 ч" or "45 мин", as the calendar shows them. */
export const duration = durationText;
