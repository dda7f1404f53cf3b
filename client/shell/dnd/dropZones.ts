/**
 * The rules of pointer drag and drop between lists, without the DOM's event plumbing: what can
 * be dragged, when a press becomes a drag, and which registered zone is under the pointer.
 *
 * Invariants:
 * - A zone is registered under a name no other live zone has; its element carries that name in
 *   `data-drop-zone`.
 * - The zone that receives a drop is the innermost one, searching from the element under the
 *   pointer outwards, that accepts the dragged kind; a zone that does not accept it is passed
 *   over, so an inner list of another kind never hides the outer zone.
 */

export const DRAG_KINDS = ["task", "event", "food", "activity", "tx"] as const;
export type DragKind = (typeof DRAG_KINDS)[number];

export interface DraggedItem {
  readonly kind: DragKind;
  readonly id: string;
}

export interface DropZone {
  readonly kinds: readonly DragKind[];
  readonly onDrop: (item: DraggedItem) => void;
}

/** The pointer travel that turns a press into a drag, in CSS pixels. */
export const DRAG_THRESHOLD_PX = 6;

export const DROP_ZONE_ATTRIBUTE = "data-drop-zone";

export function passedThreshold(dx: number, dy: number): boolean {
  return dx * dx + dy * dy >= DRAG_THRESHOLD_PX * DRAG_THRESHOLD_PX;
}

/** The part of an element the rules look at. */
export interface ZoneElement {
  readonly parentElement: ZoneElement | null;
  getAttribute(name: string): string | null;
}

interface PressedElement {
  closest(selectors: string): unknown;
  readonly isContentEditable?: boolean;
}

/** Pressing in a field types or selects there; it never starts a drag. */
const FIELD_SELECTOR = "input, textarea, select, [contenteditable]:not([contenteditable='false'])";

/** A drag starts with the primary button of a mouse or pen, not on touch and not in a field. */
export function pressStartsDrag(
  press: { button: number; pointerType: string; isPrimary: boolean },
  target: PressedElement | null,
): boolean {
  if (press.button !== 0 || !press.isPrimary || press.pointerType === "touch") return false;
  if (target === null) return true;
  return target.isContentEditable !== true && target.closest(FIELD_SELECTOR) === null;
}

export interface ZoneRegistry {
  /** Adds a zone; the returned function removes it again. */
  register(name: string, zone: DropZone): () => void;
  get(name: string): DropZone | undefined;
  /** The zone element that accepts `kind`, from `element` outwards, with its name. */
  zoneAt(
    element: ZoneElement | null,
    kind: DragKind,
  ): { name: string; element: ZoneElement; zone: DropZone } | null;
}

export function createZoneRegistry(): ZoneRegistry {
  const zones = new Map<string, DropZone>();
  return {
    register(name, zone) {
      if (zones.has(name)) throw new Error(`Drop zone "${name}" is registered twice`);
      zones.set(name, zone);
      return () => {
        if (zones.get(name) === zone) zones.delete(name);
      };
    },
    get: (name) => zones.get(name),
    zoneAt(element, kind) {
      for (let current = element; current !== null; current = current.parentElement) {
        const name = current.getAttribute(DROP_ZONE_ATTRIBUTE);
        if (name === null) continue;
        const zone = zones.get(name);
        if (zone?.kinds.includes(kind)) return { name, element: current, zone };
      }
      return null;
    },
  };
}
