import { addDays } from "@data/days";
import { instantOfWallTime } from "@data/zonedTime";
import { dayOfWallDate } from "@data/localDay";
import { wallDateOf } from "@data/zoneOffset";
import type { Occurrence } from "./model";

/**
 * Geometry of the day and week grid and of the month cells.
 *
 * Invariants:
 * - 48 px per hour; a block is drawn from its start to its end as wall-clock minutes after local
 *   midnight of its column's day, clipped to the day, and is at least 18 px high.
 * - Overlapping blocks share the column in lanes: sorted by start (longer first on a tie), a group
 *   of mutually overlapping blocks gets as many lanes as it needs, each block the lowest lane
 *   free at its start. Blocks of one group share its lane count.
 * - Drags move in steps of 15 minutes, never outside 00:00–23:59 of a day, and a resize keeps
 *   at least 15 minutes.
 */

export const HOUR_PX = 48;
export const MIN_BLOCK_PX = 18;
export const STEP_MINUTES = 15;
export const DAY_MINUTES = 24 * 60;
export const pxPerMinute = HOUR_PX / 60;

/** The local day and wall-clock minutes of an instant; the grid asks this for every block. */
export function localWall(instant: string, timeZone: string): { day: string; minutes: number } {
  const wall = wallDateOf(Date.parse(instant), timeZone);
  return { day: dayOfWallDate(wall), minutes: wall.getUTCHours() * 60 + wall.getUTCMinutes() };
}

export interface DayBlock {
  occurrence: Occurrence;
  /** Wall-clock minutes after local midnight, clipped to [0, 1440]. */
  startMinute: number;
  endMinute: number;
  lane: number;
  lanes: number;
  top: number;
  height: number;
}

/** The timed occurrences of one local day as blocks with lanes. */
export function dayBlocks(
  occurrences: readonly Occurrence[],
  day: string,
  timeZone: string,
): DayBlock[] {
  const next = addDays(day, 1);
  const dayStart = instantOfWallTime(day, "00:00", timeZone);
  const dayEnd = instantOfWallTime(next, "00:00", timeZone);
  const spans = occurrences
    .filter(
      (o) =>
        !o.allDay &&
        o.start < dayEnd &&
        // A zero-length event still shows at its time on its own day.
        (o.end > dayStart || (o.end === o.start && o.start >= dayStart)),
    )
    .map((occurrence) => {
      const start = localWall(occurrence.start, timeZone);
      const end = localWall(occurrence.end, timeZone);
      const startMinute = start.day < day ? 0 : start.minutes;
      const endMinute = end.day >= next ? DAY_MINUTES : end.minutes;
      return { occurrence, startMinute, endMinute };
    })
    .sort(
      (a, b) =>
        a.startMinute - b.startMinute ||
        b.endMinute - b.startMinute - (a.endMinute - a.startMinute),
    );

  const blocks: DayBlock[] = [];
  let group: DayBlock[] = [];
  let groupEnd = -1;
  let laneEnds: number[] = [];
  const closeGroup = () => {
    for (const block of group) block.lanes = laneEnds.length;
    group = [];
    laneEnds = [];
  };
  for (const span of spans) {
    const visualEnd = Math.max(span.endMinute, span.startMinute + MIN_BLOCK_PX / pxPerMinute);
    if (span.startMinute >= groupEnd) closeGroup();
    let lane = laneEnds.findIndex((end) => end <= span.startMinute);
    if (lane === -1) {
      lane = laneEnds.length;
      laneEnds.push(visualEnd);
    } else {
      laneEnds[lane] = visualEnd;
    }
    const block: DayBlock = {
      ...span,
      lane,
      lanes: 1,
      top: span.startMinute * pxPerMinute,
      height: Math.max(MIN_BLOCK_PX, (span.endMinute - span.startMinute) * pxPerMinute),
    };
    group.push(block);
    blocks.push(block);
    groupEnd = Math.max(groupEnd, visualEnd);
  }
  closeGroup();
  return blocks;
}

/** The blocks that reach into the pixels [scrollTop, scrollTop + viewHeight) of a day column. */
export const blocksInView = (blocks: readonly DayBlock[], scrollTop: number, viewHeight: number) =>
  blocks.filter((b) => b.top < scrollTop + viewHeight && b.top + b.height > scrollTop);

/** All-day occurrences covering `day`. */
export const allDayOn = (occurrences: readonly Occurrence[], day: string) =>
  occurrences.filter((o) => o.allDay && (o.startDate ?? "") <= day && day < (o.endDate ?? ""));

export const monthCellLimit = 3;

export interface MonthCell {
  shown: Occurrence[];
  more: number;
}

/**
 * Each day's cell: the all-day occurrences covering the day, then the timed ones starting on it
 * (local day), at most three shown and the rest counted. Each occurrence's local day is worked
 * out once.
 */
export function monthCells(
  occurrences: readonly Occurrence[],
  days: readonly string[],
  timeZone: string,
): Map<string, MonthCell> {
  const items = new Map<string, { allDay: Occurrence[]; timed: Occurrence[] }>(
    days.map((day) => [day, { allDay: [], timed: [] }]),
  );
  for (const o of occurrences) {
    if (o.allDay) {
      for (let day = o.startDate ?? ""; day < (o.endDate ?? ""); day = addDays(day, 1)) {
        items.get(day)?.allDay.push(o);
        if (day > (days[days.length - 1] ?? "")) break;
      }
    } else {
      items.get(localWall(o.start, timeZone).day)?.timed.push(o);
    }
  }
  return new Map(
    [...items].map(([day, { allDay, timed }]) => {
      const all = [...allDay, ...timed];
      return [
        day,
        { shown: all.slice(0, monthCellLimit), more: Math.max(0, all.length - monthCellLimit) },
      ];
    }),
  );
}

/** One day's cell (see `monthCells`). */
export const monthCellItems = (occurrences: readonly Occurrence[], day: string, timeZone: string) =>
  monthCells(occurrences, [day], timeZone).get(day) ?? { shown: [], more: 0 };

const clampMinute = (minute: number) => Math.min(DAY_MINUTES - 1, Math.max(0, minute));
const snap = (minute: number) => Math.round(minute / STEP_MINUTES) * STEP_MINUTES;

export interface GridDrag {
  kind: "move" | "resize";
  startMinute: number;
  /** The occurrence's length in minutes (not clipped to the day). */
  length: number;
  dayIndex: number;
  dayCount: number;
}

export interface GridDrop {
  dayIndex: number;
  startMinute: number;
  length: number;
}

/** Where a block lands after the pointer moved by (dx columns, dy pixels). */
export function dropOf(drag: GridDrag, dxColumns: number, dyPx: number): GridDrop {
  const dyMinutes = dyPx / pxPerMinute;
  if (drag.kind === "resize") {
    const length = Math.max(STEP_MINUTES, snap(drag.length + dyMinutes));
    return { dayIndex: drag.dayIndex, startMinute: drag.startMinute, length };
  }
  const dayIndex = Math.min(drag.dayCount - 1, Math.max(0, drag.dayIndex + dxColumns));
  return {
    dayIndex,
    startMinute: clampMinute(snap(drag.startMinute + dyMinutes)),
    length: drag.length,
  };
}

/** "HH:MM" of minutes after midnight. */
export const timeOfMinute = (minute: number) =>
  `${String(Math.floor(minute / 60)).padStart(2, "0")}:${String(minute % 60).padStart(2, "0")}`;

/** A double-click at `minute` in an empty slot: start rounded down to 30, an hour long, ≤ 23:59. */
export function slotOfClick(minute: number): { start: string; end: string } {
  const start = Math.min(DAY_MINUTES - 30, Math.max(0, Math.floor(minute / 30) * 30));
  return { start: timeOfMinute(start), end: timeOfMinute(Math.min(DAY_MINUTES - 1, start + 60)) };
}
