import { describe, expect, it } from "vitest";
import { dayOfYear, mottoKeyOf } from "./motto";
import { isOpeningPath, startPathOf } from "./navItems";
import { filterPaletteItems, moveHighlight } from "./palette";
import { readTasksSearch, readTodaySearch } from "./search";
import { isTextEntry, shortcutOf, type ShortcutKeys } from "./shortcuts";

describe("motto line", () => {
  it.each([
    [new Date(2026, 0, 1), 1, "hero.q2"],
    [new Date(2026, 0, 11), 11, "hero.q12"],
    [new Date(2026, 0, 12), 12, "hero.q1"],
    [new Date(2026, 2, 1), 60, "hero.q1"],
    [new Date(2028, 2, 1), 61, "hero.q2"],
    [new Date(2028, 11, 31), 366, "hero.q7"],
  ])("Today on %s (day %i) shows %s", (date, day, key) => {
    expect(dayOfYear(date)).toBe(day);
    expect(mottoKeyOf("today", date)).toBe(key);
  });

  it("counts local calendar days across a daylight-saving change", () => {
    expect(dayOfYear(new Date(2026, 2, 29, 23, 30))).toBe(88);
    expect(dayOfYear(new Date(2026, 9, 25, 0, 30))).toBe(298);
  });

  it("gives every other page its own line", () => {
    expect(mottoKeyOf("goals", new Date(2026, 0, 1))).toBe("hero.goals");
    expect(mottoKeyOf("journal", new Date(2026, 0, 1))).toBe("hero.journal");
    expect(mottoKeyOf("travel", new Date(2026, 0, 1))).toBe("hero.travel");
  });
});

describe("search parameters", () => {
  it.each([
    [{ plan: 1 }, { plan: 1 }],
    [{ plan: "1" }, { plan: 1 }],
    [{ plan: 2 }, {}],
    [{ plan: true }, {}],
    [
      { summary: 1, review: "week" },
      { summary: 1, review: "week" },
    ],
    [{ summary: 0, review: "month" }, {}],
    [{ other: "x" }, {}],
  ])("today reads %j as %j", (raw, read) => {
    expect(readTodaySearch(raw)).toEqual(read);
  });

  it.each([
    [{ open: "abc" }, { open: "abc" }],
    [{ open: 42 }, { open: "42" }],
    [{ open: "" }, {}],
    [{ open: { id: 1 } }, {}],
    [{}, {}],
  ])("tasks read %j as %j", (raw, read) => {
    expect(readTasksSearch(raw)).toEqual(read);
  });
});

describe("keyboard shortcuts", () => {
  const keys = (code: string, held: Partial<ShortcutKeys> = {}): ShortcutKeys => ({
    code,
    ctrlKey: true,
    metaKey: false,
    altKey: false,
    shiftKey: false,
    ...held,
  });

  it.each([
    ["Ctrl+1", keys("Digit1"), { kind: "go", itemIndex: 0 }],
    ["Ctrl+9 (companion)", keys("Digit9"), { kind: "go", itemIndex: 8 }],
    ["Cmd+3", keys("Digit3", { ctrlKey: false, metaKey: true }), { kind: "go", itemIndex: 2 }],
    ["Ctrl+N", keys("KeyN"), { kind: "create" }],
    ["Ctrl+K", keys("KeyK"), { kind: "palette" }],
    ["Ctrl+0", keys("Digit0"), null],
    ["Ctrl+Shift+1", keys("Digit1", { shiftKey: true }), null],
    ["Ctrl+Alt+1", keys("Digit1", { altKey: true }), null],
    ["Ctrl+keypad 1", keys("Numpad1"), null],
    ["1 alone", keys("Digit1", { ctrlKey: false }), null],
    ["Ctrl+Shift+N", keys("KeyN", { shiftKey: true }), null],
    ["Ctrl+S", keys("KeyS"), null],
    ["? (Shift+/)", keys("Slash", { key: "?", ctrlKey: false, shiftKey: true }), { kind: "help" }],
    [
      "? on a Russian layout (Shift+7)",
      keys("Digit7", { key: "?", ctrlKey: false, shiftKey: true }),
      { kind: "help" },
    ],
    ["Ctrl+?", keys("Slash", { key: "?", shiftKey: true }), null],
    ["/ alone", keys("Slash", { key: "/", ctrlKey: false }), null],
  ])("%s", (_name, pressed, action) => {
    expect(shortcutOf(pressed)).toEqual(action);
  });
});

describe("quick-navigation palette", () => {
  const items = [
    { id: "today", label: "Сегодня" },
    { id: "goals", label: "Цели" },
    { id: "tasks", label: "Задачи" },
  ];
  const ids = (query: string) =>
    filterPaletteItems(items, (item) => item.label, query).map((i) => i.id);

  it("matches the trimmed query anywhere in the label, ignoring case", () => {
    expect(ids("  ЗАД ")).toEqual(["tasks"]);
    expect(ids("ели")).toEqual(["goals"]);
  });

  it("lists everything for an empty query and nothing for a miss", () => {
    expect(ids("   ")).toEqual(["today", "goals", "tasks"]);
    expect(ids("xyz")).toEqual([]);
  });

  it("moves the highlight without wrapping", () => {
    expect(moveHighlight(0, -1, 5)).toBe(0);
    expect(moveHighlight(0, 1, 5)).toBe(1);
    expect(moveHighlight(4, 1, 5)).toBe(4);
    expect(moveHighlight(0, 1, 0)).toBe(0);
  });
});

describe("start page", () => {
  const items = (...soon: boolean[]) =>
    ["/", "/goals", "/tasks"].map((path, i) => ({ path, comingSoon: soon[i] ?? false }));

  it.each([
    ["Today built", items(false, false, false), "/"],
    ["Today not built", items(true, false, false), "/goals"],
    ["only a later section built", items(true, true, false), "/tasks"],
    ["nothing built", items(true, true, true), "/"],
  ])("%s → %s", (_name, navItems, path) => {
    expect(startPathOf(navItems)).toBe(path);
  });

  it.each([
    ["/", true],
    ["/index.html", true],
    ["/goals", false],
    ["/no/such/page", false],
  ])("%s is an opening address: %s", (path, opening) => {
    expect(isOpeningPath(path)).toBe(opening);
  });
});

describe("text entry", () => {
  it.each([
    [{ tagName: "INPUT", type: "text" }, true],
    [{ tagName: "INPUT", type: "search" }, true],
    [{ tagName: "INPUT", type: "number" }, true],
    [{ tagName: "INPUT", type: "checkbox" }, false],
    [{ tagName: "TEXTAREA" }, true],
    [{ tagName: "DIV", isContentEditable: true }, true],
    [{ tagName: "BUTTON" }, false],
    [{ tagName: "BODY" }, false],
  ])("%j takes typed text: %s", (target, typing) => {
    expect(isTextEntry(target)).toBe(typing);
  });
});
