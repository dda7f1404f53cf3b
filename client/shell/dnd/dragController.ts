import { createObservable, type Observable } from "@shell/theme/observable";
import {
  createZoneRegistry,
  passedThreshold,
  pressStartsDrag,
  type DraggedItem,
  type DropZone,
  type ZoneElement,
} from "./dropZones";
import styles from "./dnd.module.css";

/**
 * Pointer drag and drop, written on pointer events (the web view's native drag and drop is
 * unreliable). A press on a draggable item is watched until the pointer has travelled the
 * threshold; then a copy of the item follows the pointer, the zone under it that accepts the
 * kind is marked with `data-drop-over`, and release hands the item to that zone. Escape
 * cancels. The click the browser sends after a drop is swallowed, so the item's own click (open
 * its dialog, say) does not run.
 *
 * Invariants: at most one press or drag at a time; `current` is the dragged item from the
 * moment the threshold is passed until release or cancel, and null otherwise; every listener,
 * the ghost and the page's drag styles are gone once `current` is null again.
 */

export interface DragController {
  /** The item being dragged, for screens that change while a drag is on. */
  readonly current: Observable<DraggedItem | null>;
  registerZone(name: string, zone: DropZone): () => void;
  /** Called from the item's pointerdown; `element` is the item, copied as the ghost. */
  press(event: PointerEvent, item: DraggedItem, element: HTMLElement): void;
}

export interface DragEnvironment {
  readonly window: Window;
  /** The element under a point; the ghost never is, it takes no pointer events. */
  elementAt(x: number, y: number): Element | null;
}

const OVER_ATTRIBUTE = "data-drop-over";
const ghostClass = styles.ghost ?? "dnd-ghost";
const draggingClass = styles.dragging ?? "dnd-dragging";

export function createDragController(
  environment: DragEnvironment = {
    window,
    elementAt: (x, y) => document.elementFromPoint(x, y),
  },
): DragController {
  const { window: view } = environment;
  const current = createObservable<DraggedItem | null>(null);
  const zones = createZoneRegistry();
  let session: (() => void) | null = null;

  function press(event: PointerEvent, item: DraggedItem, element: HTMLElement) {
    if (session !== null) return;
    const target = event.target as Partial<Element> | null;
    const pressed = typeof target?.closest === "function" ? (target as Element) : null;
    if (!pressStartsDrag(event, pressed)) return;
    const document = element.ownerDocument;
    const start = { x: event.clientX, y: event.clientY };
    let ghost: HTMLElement | null = null;
    let over: Element | null = null;
    let pointer = start;
    let frame = 0;

    const zoneUnder = (x: number, y: number) =>
      zones.zoneAt(environment.elementAt(x, y) as ZoneElement | null, item.kind);

    const mark = (element: Element | null) => {
      if (element === over) return;
      over?.removeAttribute(OVER_ATTRIBUTE);
      element?.setAttribute(OVER_ATTRIBUTE, "");
      over = element;
    };

    // Position and zone follow the pointer once per frame, however often it reports.
    const paint = () => {
      frame = 0;
      if (ghost === null) return;
      ghost.style.transform = `translate(${pointer.x - start.x}px, ${pointer.y - start.y}px)`;
      mark((zoneUnder(pointer.x, pointer.y)?.element as Element | undefined) ?? null);
    };

    const begin = () => {
      const box = element.getBoundingClientRect();
      ghost = element.cloneNode(true) as HTMLElement;
      ghost.removeAttribute("id");
      ghost.setAttribute("aria-hidden", "true");
      ghost.classList.add(ghostClass);
      Object.assign(ghost.style, {
        left: `${box.left}px`,
        top: `${box.top}px`,
        width: `${box.width}px`,
        height: `${box.height}px`,
      });
      document.body.appendChild(ghost);
      document.documentElement.classList.add(draggingClass);
      view.getSelection()?.removeAllRanges();
      current.set(item);
    };

    const onMove = (move: PointerEvent) => {
      if (move.pointerId !== event.pointerId) return;
      pointer = { x: move.clientX, y: move.clientY };
      if (ghost === null) {
        if (!passedThreshold(pointer.x - start.x, pointer.y - start.y)) return;
        begin();
      }
      move.preventDefault();
      if (frame === 0) frame = view.requestAnimationFrame(paint);
    };

    const swallowNextClick = () => {
      const swallow = (click: Event) => {
        click.preventDefault();
        click.stopPropagation();
      };
      view.addEventListener("click", swallow, { capture: true, once: true });
      // The click of this release comes in the same task; a later one is the person's own.
      view.setTimeout(() => view.removeEventListener("click", swallow, { capture: true }), 0);
    };

    const end = (drop: boolean) => {
      const dragged = ghost !== null;
      const target = dragged && drop ? zoneUnder(pointer.x, pointer.y) : null;
      stop();
      if (!dragged) return;
      swallowNextClick();
      target?.zone.onDrop(item);
    };

    const onUp = (up: PointerEvent) => {
      if (up.pointerId !== event.pointerId) return;
      pointer = { x: up.clientX, y: up.clientY };
      end(true);
    };
    const onCancel = (cancel: PointerEvent) => {
      if (cancel.pointerId === event.pointerId) end(false);
    };
    const onKey = (key: KeyboardEvent) => {
      if (key.key !== "Escape" || ghost === null) return;
      key.preventDefault();
      key.stopPropagation();
      end(false);
    };
    const onSelectStart = (select: Event) => {
      if (ghost !== null) select.preventDefault();
    };

    const listeners: [string, EventListener][] = [
      ["pointermove", onMove as EventListener],
      ["pointerup", onUp as EventListener],
      ["pointercancel", onCancel as EventListener],
      ["keydown", onKey as EventListener],
      ["selectstart", onSelectStart],
    ];
    for (const [type, listener] of listeners) view.addEventListener(type, listener, true);

    function stop() {
      for (const [type, listener] of listeners) view.removeEventListener(type, listener, true);
      if (frame !== 0) view.cancelAnimationFrame(frame);
      mark(null);
      ghost?.remove();
      ghost = null;
      document.documentElement.classList.remove(draggingClass);
      session = null;
      current.set(null);
    }
    session = stop;
  }

  return { current, registerZone: zones.register, press };
}

let shared: DragController | null = null;

/** The one controller of the page (made on first use, so nothing runs at import). */
export function dragController(): DragController {
  shared ??= createDragController();
  return shared;
}
