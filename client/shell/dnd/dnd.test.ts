// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createDragController, type DragController } from "./dragController";
import { createZoneRegistry, pressStartsDrag, type DragKind } from "./dropZones";

function build(html: string): HTMLElement {
  document.body.innerHTML = html;
  return document.body;
}
const $ = (selector: string) => {
  const found = document.querySelector(selector);
  if (!found) throw new Error(`no ${selector}`);
  return found as HTMLElement;
};

describe("drop zones", () => {
  const html = `
    <div data-drop-zone="day" id="day">
      <div data-drop-zone="meals" id="meals"><span id="meal">лапша</span></div>
      <p id="plain">текст</p>
    </div>
    <p id="outside">вне</p>`;
  const registry = createZoneRegistry();
  registry.register("day", { kinds: ["task", "event"], onDrop: () => {} });
  registry.register("meals", { kinds: ["food"], onDrop: () => {} });

  it.each<[string, DragKind, string | null]>([
    ["#meal", "food", "meals"],
    // An inner zone of another kind is passed over for the outer one.
    ["#meal", "task", "day"],
    ["#plain", "event", "day"],
    ["#plain", "tx", null],
    ["#outside", "task", null],
  ])("under %s a %s goes to %s", (selector, kind, zone) => {
    build(html);
    expect(registry.zoneAt($(selector), kind)?.name ?? null).toBe(zone);
  });

  it("refuses a second zone of one name until the first is gone", () => {
    const zones = createZoneRegistry();
    const remove = zones.register("x", { kinds: ["task"], onDrop: () => {} });
    expect(() => zones.register("x", { kinds: ["task"], onDrop: () => {} })).toThrow(/twice/);
    remove();
    expect(() => zones.register("x", { kinds: ["task"], onDrop: () => {} })).not.toThrow();
  });

  it.each<[string, { button: number; pointerType: string; isPrimary: boolean }, string, boolean]>([
    ["primary mouse on a row", { button: 0, pointerType: "mouse", isPrimary: true }, "#row", true],
    ["pen", { button: 0, pointerType: "pen", isPrimary: true }, "#row", true],
    ["secondary button", { button: 2, pointerType: "mouse", isPrimary: true }, "#row", false],
    ["touch", { button: 0, pointerType: "touch", isPrimary: true }, "#row", false],
    ["a field", { button: 0, pointerType: "mouse", isPrimary: true }, "#field", false],
    ["a select", { button: 0, pointerType: "mouse", isPrimary: true }, "#choice", false],
    [
      "text in an editable",
      { button: 0, pointerType: "mouse", isPrimary: true },
      "#inEditable",
      false,
    ],
  ])("a press with %s starts a drag: %s", (_case, press, selector, starts) => {
    build(`<div id="row">row <input id="field"><select id="choice"></select>
      <div contenteditable="true"><b id="inEditable">x</b></div></div>`);
    expect(pressStartsDrag(press, $(selector))).toBe(starts);
  });
});

describe("drag controller", () => {
  let controller: DragController;
  let under: Element | null;
  let drops: string[];
  let frames: FrameRequestCallback[];

  beforeEach(() => {
    frames = [];
    window.requestAnimationFrame = (paint) => frames.push(paint);
    build(`<ul><li id="item">Купить хлеб <button id="open">открыть</button></li></ul>
      <section data-drop-zone="today" id="today"><h2 id="heading">Сегодня</h2></section>`);
    under = null;
    drops = [];
    controller = createDragController({ window, elementAt: () => under });
    controller.registerZone("today", { kinds: ["task"], onDrop: (item) => drops.push(item.id) });
  });
  afterEach(async () => {
    document.body.innerHTML = "";
    // Lets the controller take back a click swallower that no click used.
    await new Promise((resolve) => setTimeout(resolve, 0));
  });

  const pointer = (type: string, x: number, y: number, target: EventTarget = window) => {
    const event = new MouseEvent(type, {
      clientX: x,
      clientY: y,
      button: 0,
      bubbles: true,
      cancelable: true,
    });
    Object.assign(event, { pointerId: 1, pointerType: "mouse", isPrimary: true });
    target.dispatchEvent(event);
    for (const paint of frames.splice(0)) paint(0);
    return event as PointerEvent;
  };
  const press = (x: number, y: number) => {
    const down = pointer("pointerdown", x, y, $("#open"));
    controller.press(down, { kind: "task", id: "t1" }, $("#item"));
  };

  it("drags past 6 px with a ghost, marks the zone under the pointer and drops on release", () => {
    press(10, 10);
    pointer("pointermove", 14, 13);
    expect(controller.current.get()).toBeNull();
    pointer("pointermove", 16, 10);
    expect(controller.current.get()).toEqual({ kind: "task", id: "t1" });
    expect(document.querySelectorAll("li")).toHaveLength(2);

    under = $("#heading");
    pointer("pointermove", 40, 80);
    expect($("#today").hasAttribute("data-drop-over")).toBe(true);
    pointer("pointerup", 40, 80);

    expect(drops).toEqual(["t1"]);
    expect(controller.current.get()).toBeNull();
    expect(document.querySelectorAll("li")).toHaveLength(1);
    expect($("#today").hasAttribute("data-drop-over")).toBe(false);
  });

  it("swallows the click that follows a drop, but not a plain click", () => {
    const clicks = vi.fn();
    $("#open").addEventListener("click", clicks);
    press(10, 10);
    pointer("pointerup", 10, 10);
    $("#open").click();
    expect(clicks).toHaveBeenCalledTimes(1);

    press(10, 10);
    pointer("pointermove", 50, 50);
    pointer("pointerup", 50, 50);
    $("#open").click();
    expect(clicks).toHaveBeenCalledTimes(1);
  });

  it("drops nothing outside a zone or after Escape", () => {
    press(10, 10);
    pointer("pointermove", 30, 30);
    pointer("pointerup", 30, 30);
    under = $("#heading");
    press(10, 10);
    pointer("pointermove", 30, 30);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    expect(controller.current.get()).toBeNull();
    pointer("pointerup", 30, 30);
    expect(drops).toEqual([]);
  });
});
