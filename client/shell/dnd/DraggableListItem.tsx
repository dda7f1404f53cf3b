import { clsx } from "clsx";
import type { HTMLAttributes } from "react";
import type { DragKind } from "./dropZones";
import { useDraggable } from "./useDrag";

interface DraggableListItemProps extends HTMLAttributes<HTMLLIElement> {
  kind: DragKind;
  /** The dragged item's id, handed to the drop zone; not the element's id. */
  itemId: string;
  [data: `data-${string}`]: string | undefined;
}

/** A list row that the pointer drag carries to a drop zone of its kind. */
export function DraggableListItem({ kind, itemId, className, ...rest }: DraggableListItemProps) {
  const drag = useDraggable(kind, itemId);
  return <li {...rest} {...drag} className={clsx(className, drag.className)} />;
}
