import { type KeyboardEvent, type PointerEvent, useRef, useState } from "react";
import { instantOfWallTime } from "@data/zonedTime";
import { type DayBlock, dropOf, type GridDrop, timeOfMinute } from "../layout";
import type { EventPatch, Occurrence } from "../model";

/**
 * Pointer and key handling for every block of the day and week grid, delegated to the grid's
 * body: a block carries only `data-block-key`, so a week of hundreds of blocks makes no handlers
 * of its own.
 *
 * A press that travels less than CLICK_SLOP_PX opens the occurrence. Otherwise the block follows
 * the pointer in 15-minute steps and whole columns (its bottom edge resizes instead), and the
 * release moves or resizes it; a release where it started changes nothing.
 */

/** A block and the index of the column it is drawn in. */
export interface PlacedBlock {
  block: DayBlock;
  dayIndex: number;
}

/** The block being dragged and where it would land now. */
export interface DraggedBlock {
  key: string;
  drop: GridDrop;
}

/** A press that travels less than this opens the dialog instead of dragging. */
const CLICK_SLOP_PX = 5;
/** A press this close to a block's bottom edge resizes it; the stylesheet draws the same edge. */
const RESIZE_EDGE_PX = 6;

interface Press {
  key: string;
  pointerId: number;
  x: number;
  y: number;
  kind: "move" | "resize";
  columnWidth: number;
  moved: boolean;
}

export interface BlockDragOptions {
  placed: ReadonlyMap<string, PlacedBlock>;
  days: readonly string[];
  timeZone: string;
  onOpen: (o: Occurrence) => void;
  onMove: (o: Occurrence, patch: EventPatch) => void;
}

const lengthOf = (o: Occurrence) => Math.round((Date.parse(o.end) - Date.parse(o.start)) / 60000);

const blockOf = (target: EventTarget) =>
  target instanceof Element ? target.closest<HTMLElement>("[data-block-key]") : null;

export function useBlockDrag({ placed, days, timeZone, onOpen, onMove }: BlockDragOptions) {
  const press = useRef<Press | null>(null);
  const [dragged, setDragged] = useState<DraggedBlock | null>(null);

  const onPointerDown = (event: PointerEvent<HTMLElement>) => {
    if (event.button !== 0 || !event.isPrimary) return;
    const element = blockOf(event.target);
    const key = element?.dataset.blockKey;
    if (!element || key === undefined || !placed.has(key)) return;
    event.stopPropagation();
    const box = element.getBoundingClientRect();
    const column = element.closest<HTMLElement>("[data-column-day]");
    element.setPointerCapture?.(event.pointerId);
    press.current = {
      key,
      pointerId: event.pointerId,
      x: event.clientX,
      y: event.clientY,
      // The bottom edge resizes (its cursor is the block's ::after); the rest moves.
      kind: event.clientY >= box.bottom - RESIZE_EDGE_PX ? "resize" : "move",
      columnWidth: column?.getBoundingClientRect().width || 1,
      moved: false,
    };
  };

  const onPointerMove = (event: PointerEvent<HTMLElement>) => {
    const p = press.current;
    const place = p && placed.get(p.key);
    if (!p || !place || p.pointerId !== event.pointerId) return;
    const dx = event.clientX - p.x;
    const dy = event.clientY - p.y;
    if (!p.moved && Math.hypot(dx, dy) < CLICK_SLOP_PX) return;
    p.moved = true;
    const drag = {
      kind: p.kind,
      startMinute: place.block.startMinute,
      length: lengthOf(place.block.occurrence),
      dayIndex: place.dayIndex,
      dayCount: days.length,
    };
    const drop = dropOf(drag, Math.round(dx / p.columnWidth), dy);
    setDragged((prev) =>
      prev?.key === p.key &&
      prev.drop.dayIndex === drop.dayIndex &&
      prev.drop.startMinute === drop.startMinute &&
      prev.drop.length === drop.length
        ? prev
        : { key: p.key, drop },
    );
  };

  const onPointerUp = (event: PointerEvent<HTMLElement>) => {
    const p = press.current;
    if (!p || p.pointerId !== event.pointerId) return;
    press.current = null;
    const landed = dragged?.key === p.key ? dragged.drop : null;
    setDragged(null);
    const place = placed.get(p.key);
    if (!place) return;
    const { block, dayIndex } = place;
    const { occurrence } = block;
    if (!p.moved) {
      onOpen(occurrence);
      return;
    }
    if (
      !landed ||
      (landed.dayIndex === dayIndex &&
        landed.startMinute === block.startMinute &&
        landed.length === lengthOf(occurrence))
    ) {
      return;
    }
    const day = days[landed.dayIndex] ?? days[dayIndex] ?? "";
    const start =
      p.kind === "resize"
        ? occurrence.start
        : instantOfWallTime(day, timeOfMinute(landed.startMinute), timeZone);
    const end = new Date(Date.parse(start) + landed.length * 60000).toISOString();
    onMove(occurrence, { start_utc: start, end_utc: end });
  };

  const onPointerCancel = () => {
    press.current = null;
    setDragged(null);
  };

  /** Enter or Space on a block opens it. */
  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    const key = blockOf(event.target)?.dataset.blockKey;
    const place = key === undefined ? undefined : placed.get(key);
    if (!place) return;
    event.preventDefault();
    onOpen(place.block.occurrence);
  };

  return {
    dragged,
    handlers: { onPointerDown, onPointerMove, onPointerUp, onPointerCancel, onKeyDown },
  };
}
