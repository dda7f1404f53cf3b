import type { HTMLAttributes } from "react";
import type { DragKind, DraggedItem } from "./dropZones";
import { useDropZone } from "./useDrag";

interface DropZoneProps extends Omit<HTMLAttributes<HTMLElement>, "onDrop"> {
  /** Unique among the zones on screen. */
  name: string;
  kinds: readonly DragKind[];
  onDrop: (item: DraggedItem) => void;
  as?: "div" | "section";
}

/** An element that takes drops of the given kinds; `data-drop-over` marks it under the pointer. */
export function DropZone({ name, kinds, onDrop, as: Element = "div", ...rest }: DropZoneProps) {
  const zone = useDropZone(name, kinds, onDrop);
  return <Element {...rest} {...zone} />;
}
