import { describe, expect, it } from "vitest";
import { dayOfYear, mottoKeyOf } from "./motto";
import { isNavItemActive, NAV_ITEMS, navItemById } from "./navItems";
import { backgroundPhotoUrl, pageKeyOf } from "./pageKey";
import { filterPaletteItems, moveHighlight } from "./palette";
import { readTasksSearch, readTodaySearch } from "./search";
import { shortcutOf, type ShortcutKeys } from "./shortcuts";

const journalKinds: Record<string, string> = {
  "def-journal-relationships": "relationships",
  "def-journal-friends": "friends",
  "def-journal-travel": "travel",
  "my-dreams": "custom",
};
const kindOf = (id: string) => journalKinds[id];

describe("navigation items", () => {
  it("lists the ten sections in sidebar order", () => {
    expect(NAV_ITEMS.map((item) => item.path)).toEqual([
      "/",
      "/goals",
      "/tasks",
      "/habits",
      "/health",
      "/finance",
      "/calendar",
      "/business",
      "/support",
      "/account",
    ]);
  });

  it.each([
    ["today", "/", true],
    ["today", "/goals", false],
    ["goals", "/goals", true],
    ["goals", "/goals/abc", true],
    ["goals", "/goalsx", false],
    ["tasks", "/", false],
    ["account", "/journal/x", false],
  ] as const)("%s is active on %s: %s", (id, path, active) => {
    expect(isNavItemActive(navItemById(id), path)).toBe(active);
  });
});

describe("page key", () => {
  it.each([
    ["/", "today"],
    ["/goals", "goals"],
    ["/tasks", "tasks"],
    ["/support", "support"],
    ["/account", "account"],
    ["/calendar/2026-01-01", "calendar"],
    ["/unknown", "today"],
    ["/journal/def-journal-relationships", "relationships"],
    ["/journal/def-journal-friends", "friends"],
    ["/journal/def-journal-travel", "travel"],
    ["/journal/my-dreams", "journal"],
    ["/journal/no-such-journal", "journal"],
  ])("%s → %s", (path, key) => {
    expect(pageKeyOf(path, kindOf)).toBe(key);
  });

  it("decodes an encoded journal id before looking it up", () => {
    expect(pageKeyOf("/journal/a%20b", (id) => (id === "a b" ? "travel" : undefined))).toBe(
      "travel",
    );
  });

  it("names the photo after the key", () => {
    expect(backgroundPhotoUrl("friends")).toBe("/bg/friends.webp");
  });
});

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
  ])("%s", (_name, pressed, action) => {
    expect(shortcutOf(pressed)).toEqual(action);
  });

  it("sends Ctrl+9 to the companion page", () => {
    const action = shortcutOf(keys("Digit9"));
    expect(action?.kind === "go" && NAV_ITEMS[action.itemIndex]?.path).toBe("/support");
  });
});

describe("quick-navigation palette", () => {
  const labels: Record<string, string> = { today: "Сегодня", goals: "Цели", tasks: "Задачи" };
  const labelOf = (item: { id: string }) => labels[item.id] ?? item.id;
  const ids = (query: string) => filterPaletteItems(NAV_ITEMS, labelOf, query).map((i) => i.id);

  it("matches the trimmed query anywhere in the label, ignoring case", () => {
    expect(ids("  ЗАД ")).toEqual(["tasks"]);
    expect(ids("ели")).toEqual(["goals"]);
  });

  it("lists everything for an empty query and nothing for a miss", () => {
    expect(ids("   ")).toHaveLength(10);
    expect(ids("xyz")).toEqual([]);
  });

  it("moves the highlight without wrapping", () => {
    expect(moveHighlight(0, -1, 5)).toBe(0);
    expect(moveHighlight(0, 1, 5)).toBe(1);
    expect(moveHighlight(4, 1, 5)).toBe(4);
    expect(moveHighlight(0, 1, 0)).toBe(0);
  });
});
