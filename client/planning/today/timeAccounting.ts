import {
  type DayStatistics,
  type Interval,
  overloadMinutes as minutesOverLimit,
  type TimeFigures,
  unionMinutes,
} from "@planning/calendar/timeAccounting";
import type { CalendarOccurrence } from "./calendarSeam";

/**
 * Time the calendar turns into time for goals, computed from occurrences.
 *
 * Invariants: overlapping occurrences are never counted twice (union of intervals); only timed
 * occurrences count; everything is clipped to the asked window first.
 */

function clipped(occurrence: CalendarOccurrence, from: number, to: number): Interval {
  return {
    start: Math.max(Date.parse(occurrence.start), from),
    end: Math.min(Date.parse(occurrence.end), to),
  };
}

function figures(
  occurrences: readonly CalendarOccurrence[],
  from: number,
  to: number,
): TimeFigures {
  const timed = occurrences
    .filter((o) => !o.allDay)
    .map((o) => ({ o, span: clipped(o, from, to) }));
  const planned = unionMinutes(timed.map((t) => t.span));
  const goal = unionMinutes(timed.filter((t) => t.o.goalWeight >= 1).map((t) => t.span));
  const direct = unionMinutes(timed.filter((t) => t.o.goalWeight === 2).map((t) => t.span));
  return { planned, goal, direct, share: planned === 0 ? 0 : goal / planned };
}

/** The day's statistics between two instants (local midnight to midnight), and over done ones. */
export function dayStatistics(
  occurrences: readonly CalendarOccurrence[],
  fromIso: string,
  toIso: string,
): DayStatistics {
  const from = Date.parse(fromIso);
  const to = Date.parse(toIso);
  return {
    ...figures(occurrences, from, to),
    done: figures(
      occurrences.filter((o) => o.done),
      from,
      to,
    ),
  };
}

/** Minutes beyond the limit of `hours` (8 when unset or unreadable); 0 for a limit ≤ 0. */
export function overloadMinutes(planned: number, hours: unknown): number {
  return minutesOverLimit(planned, readOverloadHours(hours));
}

export function readOverloadHours(hours: unknown): number {
  return typeof hours === "number" && Number.isFinite(hours) ? hours : 8;
}

export interface GoalTime {
  goalId: string;
  minutes: number;
}

/**
 * Goal minutes of the done occurrences in the window, per goal and without passing time up to
 * parent goals, for goals that still exist; most minutes first.
 */
export function doneGoalTime(
  occurrences: readonly CalendarOccurrence[],
  fromIso: string,
  toIso: string,
  existingGoals: ReadonlySet<string>,
): { total: number; goals: GoalTime[] } {
  const from = Date.parse(fromIso);
  const to = Date.parse(toIso);
  const spans = new Map<string, Interval[]>();
  for (const o of occurrences) {
    if (o.allDay || !o.done || o.goalWeight < 1 || o.goalId === null) continue;
    if (!existingGoals.has(o.goalId)) continue;
    const list = spans.get(o.goalId) ?? [];
    list.push(clipped(o, from, to));
    spans.set(o.goalId, list);
  }
  const goals = [...spans]
    .map(([goalId, list]) => ({ goalId, minutes: unionMinutes(list) }))
    .filter((g) => g.minutes > 0)
    .sort((a, b) => b.minutes - a.minutes || (a.goalId < b.goalId ? -1 : 1));
  return { total: goals.reduce((sum, g) => sum + g.minutes, 0), goals };
}

/** Done and total counts of the day's occurrences (all-day ones included). */
export function eventCounts(occurrences: readonly CalendarOccurrence[]) {
  return { done: occurrences.filter((o) => o.done).length, total: occurrences.length };
}
