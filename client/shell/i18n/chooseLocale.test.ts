import { afterEach, describe, expect, it, vi } from "vitest";
import en from "../locales/en.json";
import ru from "../locales/ru.json";
import { chooseLocale, type ChooseLocaleDeps } from "./chooseLocale";
import { activateCatalogue, currentLocale, t } from "./translate";

const stored = new Map<string, string>();
vi.stubGlobal("localStorage", {
  getItem: (key: string) => stored.get(key) ?? null,
  setItem: (key: string, value: string) => void stored.set(key, value),
  removeItem: (key: string) => void stored.delete(key),
});

afterEach(() => {
  activateCatalogue("ru", ru);
  stored.clear();
});

function deps(load: ChooseLocaleDeps["load"]) {
  return { load, activate: vi.fn(activateCatalogue), reload: vi.fn() };
}

describe("choosing a language", () => {
  it("stores the choice and switches in place, without a reload", async () => {
    const d = deps(async () => en);
    await chooseLocale("en", d);
    expect(stored.get("dovrik.locale")).toBe("en");
    expect(currentLocale()).toBe("en");
    expect(t("nav.goals")).toBe("Goals");
    expect(d.reload).not.toHaveBeenCalled();
  });

  it("does nothing for the active language", async () => {
    const d = deps(async () => en);
    await chooseLocale("ru", d);
    expect(stored.size).toBe(0);
    expect(d.activate).not.toHaveBeenCalled();
  });

  it("reloads into the stored choice when the catalogue cannot be fetched", async () => {
    const d = deps(() => Promise.reject(new Error("offline")));
    await chooseLocale("de", d);
    expect(stored.get("dovrik.locale")).toBe("de");
    expect(currentLocale()).toBe("ru");
    expect(d.reload).toHaveBeenCalledOnce();
  });
});
