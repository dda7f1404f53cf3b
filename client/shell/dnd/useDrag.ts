import { useCallback, useEffect, useRef, useSyncExternalStore, type PointerEvent } from "react";
import { dragController } from "./dragController";
import { DROP_ZONE_ATTRIBUTE, type DragKind, type DraggedItem } from "./dropZones";
import styles from "./dnd.module.css";

/** Props that make an element draggable as `kind` with `id`. */
export function useDraggable(kind: DragKind, id: string) {
  const onPointerDown = useCallback(
    (event: PointerEvent<HTMLElement>) =>
      dragController().press(event.nativeEvent, { kind, id }, event.currentTarget),
    [kind, id],
  );
  return { onPointerDown, className: styles.draggable, "data-drag-kind": kind };
}

/**
 * Registers a drop zone while the component is mounted and returns the props its element
 * needs. `onDrop` may change on every render; the latest one receives the drop.
 */
export function useDropZone(
  name: string,
  kinds: readonly DragKind[],
  onDrop: (item: DraggedItem) => void,
  enabled = true,
) {
  const latest = useRef(onDrop);
  useEffect(() => {
    latest.current = onDrop;
  });
  const kindList = kinds.join(" ");
  useEffect(() => {
    if (!enabled) return;
    return dragController().registerZone(name, {
      kinds: kindList.split(" ") as DragKind[],
      onDrop: (item) => latest.current(item),
    });
  }, [name, kindList, enabled]);
  return enabled ? { [DROP_ZONE_ATTRIBUTE]: name } : {};
}

const subscribe = (listener: () => void) => dragController().current.subscribe(listener);
const read = () => dragController().current.get();

/** The item being dragged anywhere on the page, or null. */
export function useDragging(): DraggedItem | null {
  return useSyncExternalStore(subscribe, read, () => null);
}
