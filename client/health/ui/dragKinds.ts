import type { DragEvent } from "react";

/** Food entries and workouts move between meals and days by dragging; the id travels as text. */
export type DragKind = "food" | "activity";

const mime = (kind: DragKind) => `application/x-dovrik-${kind}`;

export function startDrag(event: DragEvent, kind: DragKind, id: string) {
  event.dataTransfer.setData(mime(kind), id);
  event.dataTransfer.effectAllowed = "move";
}

export function draggedKind(event: DragEvent): DragKind | null {
  const types = event.dataTransfer.types;
  if (types.includes(mime("food"))) return "food";
  if (types.includes(mime("activity"))) return "activity";
  return null;
}

export function draggedId(event: DragEvent, kind: DragKind): string {
  return event.dataTransfer.getData(mime(kind));
}
