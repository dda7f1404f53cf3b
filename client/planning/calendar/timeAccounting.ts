import { addDays } from "@data/days";
import { instantOfWallTime } from "@data/zonedTime";
import type { Occurrence } from "./model";

/**
 * Planned time and time for goals.
 *
 * Invariants:
 * - Overlapping or touching intervals are merged before they are summed: an hour booked twice
 *   counts once. Sums are rounded to whole minutes only at the end.
 * - Only timed occurrences count; all-day ones plan no time.
 * - Days are local days in the given zone, from local midnight to the next local midnight (23 or
 *   25 hours on a daylight-saving change).
 */

const MINUTE_MS = 60_000;

export interface Interval {
  start: number;
  end: number;
}

export function unionMinutes(intervals: readonly Interval[]): number {
  const sorted = intervals.filter((i) => i.end > i.start).sort((a, b) => a.start - b.start);
  let total = 0;
  let current: Interval | null = null;
  for (const interval of sorted) {
    if (current !== null && interval.start <= current.end) {
      current.end = Math.max(current.end, interval.end);
    } else {
      if (current !== null) total += current.end - current.start;
      current = { ...interval };
    }
  }
  if (current !== null) total += current.end - current.start;
  return Math.round(total / MINUTE_MS);
}

export interface TimeFigures {
  planned: number;
  goal: number;
  direct: number;
  /** goal ÷ planned, 0 when nothing is planned. */
  share: number;
}

export interface DayStatistics extends TimeFigures {
  /** The same figures over the done occurrences only. */
  done: TimeFigures;
}

/** Local midnight of `day` and of the next day in `timeZone`, as instants. */
export function localDayWindow(day: string, timeZone: string) {
  return {
    start: instantOfWallTime(day, "00:00", timeZone),
    end: instantOfWallTime(addDays(day, 1), "00:00", timeZone),
  };
}

interface Clipped {
  occurrence: Occurrence;
  interval: Interval;
}

function clipTimed(occurrences: readonly Occurrence[], from: number, to: number): Clipped[] {
  return occurrences
    .filter((o) => !o.allDay)
    .map((occurrence) => ({
      occurrence,
      interval: {
        start: Math.max(from, Date.parse(occurrence.start)),
        end: Math.min(to, Date.parse(occurrence.end)),
      },
    }))
    .filter((c) => c.interval.end > c.interval.start);
}

function figures(clipped: readonly Clipped[]): TimeFigures {
  const planned = unionMinutes(clipped.map((c) => c.interval));
  const goal = unionMinutes(
    clipped
      .filter((c) => c.occurrence.event.goal_weight >= 1 && c.occurrence.event.goal_id)
      .map((c) => c.interval),
  );
  const direct = unionMinutes(
    clipped
      .filter((c) => c.occurrence.event.goal_weight === 2 && c.occurrence.event.goal_id)
      .map((c) => c.interval),
  );
  return { planned, goal, direct, share: planned === 0 ? 0 : goal / planned };
}

export function dayStatistics(
  occurrences: readonly Occurrence[],
  day: string,
  timeZone: string,
  isDone: (occurrence: Occurrence) => boolean,
): DayStatistics {
  const window = localDayWindow(day, timeZone);
  const clipped = clipTimed(occurrences, Date.parse(window.start), Date.parse(window.end));
  return { ...figures(clipped), done: figures(clipped.filter((c) => isDone(c.occurrence))) };
}

/** Planned, goal and direct minutes of the timed occurrences inside a window, clipped to it. */
export function windowFigures(
  occurrences: readonly Occurrence[],
  window: { start: string; end: string },
): TimeFigures {
  return figures(clipTimed(occurrences, Date.parse(window.start), Date.parse(window.end)));
}

/**
 * Minutes per goal over a window: each goal-linked timed occurrence counts for its goal and for
 * every ancestor (`parentOf`, deleted goals included; a repeated goal ends the walk).
 */
export function goalMinutes(
  occurrences: readonly Occurrence[],
  window: { start: string; end: string },
  parentOf: (goalId: string) => string | null,
): Map<string, number> {
  const intervals = new Map<string, Interval[]>();
  for (const { occurrence, interval } of clipTimed(
    occurrences,
    Date.parse(window.start),
    Date.parse(window.end),
  )) {
    const { goal_id, goal_weight } = occurrence.event;
    if (goal_id === null || goal_weight < 1) continue;
    const seen = new Set<string>();
    for (
      let goal: string | null = goal_id;
      goal !== null && !seen.has(goal);
      goal = parentOf(goal)
    ) {
      seen.add(goal);
      const list = intervals.get(goal) ?? [];
      list.push(interval);
      intervals.set(goal, list);
    }
  }
  return new Map([...intervals].map(([goal, list]) => [goal, unionMinutes(list)]));
}

/** Minutes planned beyond a limit of `hours`; 0 without a limit. */
export const overloadMinutes = (planned: number, hours: number) =>
  hours > 0 ? Math.max(0, Math.round(planned - 60 * hours)) : 0;
