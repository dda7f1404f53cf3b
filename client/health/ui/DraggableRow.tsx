import { clsx } from "clsx";
import type { HTMLAttributes } from "react";
import type { DragKind } from "@shell/dnd/dropZones";
import { useDraggable } from "@shell/dnd/useDrag";

interface DraggableRowProps extends HTMLAttributes<HTMLLIElement> {
  kind: DragKind;
  id: string;
  "data-food-id"?: string;
  "data-activity-id"?: string;
}

/** A list row that the shared pointer drag carries to a meal or a day button. */
export function DraggableRow({ kind, id, className, children, ...rest }: DraggableRowProps) {
  const drag = useDraggable(kind, id);
  return (
    <li {...rest} {...drag} className={clsx(className, drag.className)}>
      {children}
    </li>
  );
}
