import type { DbAdapter } from "@data/adapter";
import type { SettingsRepository } from "@data/settings/settingsRepository";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { addDays, isoWeekStart } from "@data/days";
import { localDayOf } from "@data/localDay";
import { instantOfWallTime } from "@data/zonedTime";
import { createCalendarRepository, type CalendarRepository, isDone } from "./calendarRepository";
import { goalParents } from "./linkedGoalReads";
import type { Occurrence } from "./model";
import {
  type DayStatistics,
  dayStatistics,
  goalMinutes,
  localDayWindow,
  overloadMinutes,
  type TimeFigures,
  windowFigures,
} from "./timeAccounting";

/**
 * What other domains (Today, reviews, the goal panel, the chat-bot snapshot) read of the calendar,
 * and the one write they need: the agenda row's done checkbox. No React here.
 */

/** Whose occurrences a read gives: the visible calendars', or every calendar's, hidden too. */
export type CalendarScope = "visible" | "all";

/** An occurrence with what an agenda row shows. */
export interface AgendaOccurrence extends Occurrence {
  title: string;
  /** The calendar's colour, "#rrggbb", or null. */
  color: string | null;
  goal_id: string | null;
  goal_weight: 0 | 1 | 2;
  done: boolean;
  /** Its calendar is hidden: it counts as busy time but is not listed. */
  hidden: boolean;
}

export interface CalendarDayStatistics extends DayStatistics {
  /** Minutes of timed events beyond the daily limit (`calendar.day_overload_hours`). */
  overload: number;
  limitHours: number;
}

export interface CalendarReads {
  /** The user's time zone (`user.tz`, else the system's). */
  timeZone(): Promise<string>;
  /**
   * Occurrences in [from, to), sorted by start, with done flags: of the visible calendars, or
   * (scope "all") of hidden ones too, for what counts time rather than lists events.
   */
  occurrencesBetween(
    fromIso: string,
    toIso: string,
    scope?: CalendarScope,
  ): Promise<AgendaOccurrence[]>;
  /**
   * Planned, goal, direct minutes and share of a local day, also over the done occurrences;
   * hidden calendars count too (hiding a calendar only hides it).
   */
  dayStatistics(day: string): Promise<CalendarDayStatistics>;
  /**
   * Planned, goal (weight 1 or 2) and direct (weight 2) minutes of the timed occurrences in
   * [from, to), hidden calendars included: overlaps count once, occurrences are clipped to the
   * window.
   */
  timeFiguresBetween(fromIso: string, toIso: string): Promise<TimeFigures>;
  /** The same for several windows, from one read of the span that covers them all. */
  timeFiguresOf(windows: readonly { start: string; end: string }[]): Promise<TimeFigures[]>;
  /** Minutes per goal (and its ancestors) of goal-linked timed occurrences in [from, to), hidden calendars included. */
  goalMinutesBetween(fromIso: string, toIso: string): Promise<Map<string, number>>;
  /**
   * The goal panel's figures: minutes for the goal in the current ISO week (local days) and in
   * the 31 days from the first of the current month.
   */
  goalPanelMinutes(goalId: string, now?: Date): Promise<{ week: number; month: number }>;
  /** The done checkbox of an agenda row. */
  setDone(occurrence: Pick<Occurrence, "event" | "key">, done: boolean): Promise<void>;
}

export function createCalendarReads(
  db: DbAdapter,
  settings: Pick<SettingsRepository, "get">,
  repository: CalendarRepository = createCalendarRepository(db),
): CalendarReads {
  const timeZone = async () => effectiveTimeZone(await settings.get("user.tz"));

  async function occurrencesBetween(
    fromIso: string,
    toIso: string,
    scope: CalendarScope = "visible",
  ): Promise<AgendaOccurrence[]> {
    const [calendars, occurrences, done] = await Promise.all([
      db.query<{ id: string; color: string | null; visible: number }>(
        "SELECT id, color, visible FROM calendars WHERE deleted_at IS NULL",
      ),
      repository.occurrences(fromIso, toIso, scope === "all" ? "live" : "visible"),
      repository.doneSet(fromIso, toIso),
    ]);
    const colors = new Map(calendars.map((c) => [c.id, c.color]));
    const shown = new Set(calendars.filter((c) => c.visible === 1).map((c) => c.id));
    return occurrences.map((o) => ({
      ...o,
      title: o.event.title,
      color: colors.get(o.event.calendar_id) ?? null,
      goal_id: o.event.goal_id,
      goal_weight: o.event.goal_weight,
      done: isDone(done, o),
      hidden: !shown.has(o.event.calendar_id),
    }));
  }

  async function goalMinutesBetween(fromIso: string, toIso: string) {
    const [occurrences, parents] = await Promise.all([
      repository.occurrences(fromIso, toIso, "live"),
      goalParents(db),
    ]);
    return goalMinutes(
      occurrences,
      { start: fromIso, end: toIso },
      (id) => parents.get(id) ?? null,
    );
  }

  return {
    timeZone,
    occurrencesBetween,
    async dayStatistics(day) {
      const zone = await timeZone();
      const window = localDayWindow(day, zone);
      const occurrences = await occurrencesBetween(window.start, window.end, "all");
      const limit = Number(await settings.get("calendar.day_overload_hours"));
      const limitHours = Number.isFinite(limit) ? limit : 8;
      const stats = dayStatistics(occurrences, day, zone, (o) => (o as AgendaOccurrence).done);
      return { ...stats, overload: overloadMinutes(stats.planned, limitHours), limitHours };
    },
    async timeFiguresBetween(fromIso, toIso) {
      const occurrences = await repository.occurrences(fromIso, toIso, "live");
      return windowFigures(occurrences, { start: fromIso, end: toIso });
    },
    async timeFiguresOf(windows) {
      const [first] = windows;
      if (!first) return [];
      let from = first.start;
      let to = first.end;
      for (const window of windows) {
        if (Date.parse(window.start) < Date.parse(from)) from = window.start;
        if (Date.parse(window.end) > Date.parse(to)) to = window.end;
      }
      const occurrences = await repository.occurrences(from, to, "live");
      return windows.map((window) => windowFigures(occurrences, window));
    },
    goalMinutesBetween,
    async goalPanelMinutes(goalId, now = new Date()) {
      const zone = await timeZone();
      const today = localDayOf(now, zone);
      const monday = isoWeekStart(today);
      const first = `${today.slice(0, 7)}-01`;
      const at = (day: string) => instantOfWallTime(day, "00:00", zone);
      const [week, month] = await Promise.all([
        goalMinutesBetween(at(monday), at(addDays(monday, 7))),
        goalMinutesBetween(at(first), at(addDays(first, 31))),
      ]);
      return { week: week.get(goalId) ?? 0, month: month.get(goalId) ?? 0 };
    },
    setDone: (occurrence, done) => repository.setDone(occurrence, done),
  };
}

export { durationText } from "./duration";
export { overloadMinutes } from "./timeAccounting";
export type { DayStatistics, TimeFigures } from "./timeAccounting";
