import { describe, expect, it } from "vitest";
import type { KeyValueStorage } from "@data/settings/localPreferences";
import { createPhotoStore } from "./photoStore";
import { isDarkTheme, parseThemeMode } from "./themeMode";
import { createThemeStore, type ColourSchemeQuery } from "./themeStore";

function memoryStorage(initial: Record<string, string> = {}): KeyValueStorage & {
  data: Record<string, string>;
} {
  const data = { ...initial };
  return {
    data,
    getItem: (key) => data[key] ?? null,
    setItem: (key, value) => {
      data[key] = value;
    },
  };
}

const brokenStorage: KeyValueStorage = {
  getItem: () => {
    throw new Error("denied");
  },
  setItem: () => {
    throw new Error("denied");
  },
};

function fakeRoot() {
  const classes = new Set<string>();
  return {
    classes,
    classList: {
      toggle(name: string, force: boolean) {
        if (force) classes.add(name);
        else classes.delete(name);
      },
    },
  };
}

function fakeSystemScheme(dark: boolean): ColourSchemeQuery & { flip(dark: boolean): void } {
  const listeners: (() => void)[] = [];
  const query = {
    matches: dark,
    addEventListener: (_type: "change", listener: () => void) => listeners.push(listener),
    flip(next: boolean) {
      query.matches = next;
      listeners.forEach((listener) => listener());
    },
  };
  return query;
}

describe("theme mode", () => {
  it.each([
    ["light", "light"],
    ["dark", "dark"],
    ["system", "system"],
    [null, "system"],
    ["Dark", "system"],
    ["sepia", "system"],
  ])("stored %j reads as %s", (stored, mode) => {
    expect(parseThemeMode(stored)).toBe(mode);
  });

  it.each([
    ["light", true, false],
    ["dark", false, true],
    ["system", true, true],
    ["system", false, false],
  ] as const)("%s with a dark system (%s) is dark: %s", (mode, systemDark, dark) => {
    expect(isDarkTheme(mode, systemDark)).toBe(dark);
  });
});

describe("theme store", () => {
  it("applies the stored mode at once", () => {
    const root = fakeRoot();
    createThemeStore({
      storage: memoryStorage({ "dovrik.theme": "dark" }),
      root,
      prefersDark: fakeSystemScheme(false),
    });
    expect(root.classes.has("dark")).toBe(true);
  });

  it("follows the system while in system mode, and only then", () => {
    const root = fakeRoot();
    const system = fakeSystemScheme(false);
    const store = createThemeStore({ storage: memoryStorage(), root, prefersDark: system });
    expect(store.mode.get()).toBe("system");
    system.flip(true);
    expect(root.classes.has("dark")).toBe(true);
    store.setMode("light");
    system.flip(false);
    system.flip(true);
    expect(root.classes.has("dark")).toBe(false);
  });

  it("stores the chosen mode and tells subscribers", () => {
    const storage = memoryStorage();
    const root = fakeRoot();
    const store = createThemeStore({ storage, root, prefersDark: null });
    let notified = 0;
    store.mode.subscribe(() => notified++);
    store.setMode("dark");
    expect(storage.data["dovrik.theme"]).toBe("dark");
    expect(store.mode.get()).toBe("dark");
    expect(root.classes.has("dark")).toBe(true);
    expect(notified).toBe(1);
  });

  it("works for this load when local storage is unusable", () => {
    const root = fakeRoot();
    const store = createThemeStore({
      storage: brokenStorage,
      root,
      prefersDark: fakeSystemScheme(true),
    });
    expect(root.classes.has("dark")).toBe(true);
    store.setMode("light");
    expect(store.mode.get()).toBe("light");
    expect(root.classes.has("dark")).toBe(false);
  });
});

describe("photo store", () => {
  it.each([
    [undefined, true],
    ["on", true],
    ["off", false],
    ["OFF", true],
    ["0", true],
  ])("stored %j means photos on: %s", (stored, on) => {
    const storage = memoryStorage(stored === undefined ? {} : { "dovrik.photos": stored });
    expect(createPhotoStore(storage).on.get()).toBe(on);
  });

  it("toggles and stores on/off", () => {
    const storage = memoryStorage();
    const store = createPhotoStore(storage);
    store.toggle();
    expect([store.on.get(), storage.data["dovrik.photos"]]).toEqual([false, "off"]);
    store.toggle();
    expect([store.on.get(), storage.data["dovrik.photos"]]).toEqual([true, "on"]);
  });
});
