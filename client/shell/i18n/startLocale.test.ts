import { describe, expect, it, vi } from "vitest";
import type { KeyValueStorage } from "@data/settings/localPreferences";
import { chooseStartLocale, lookUpCountry } from "./startLocale";
import { startLanguage, type StartLanguageDeps } from "./startLanguage";

const none = { chosen: null, automatic: null };

describe("language at start", () => {
  it.each([
    ["Europe/Minsk", ["en-US", "en"], "ru"],
    ["America/New_York", ["de-AT", "en-US"], "de"],
    ["Asia/Tokyo", ["ja"], "en"],
    ["Asia/Qyzylorda", ["pl"], "ru"],
    ["Europe/Busingen", [], "de"],
    ["UTC", ["be-BY"], "ru"],
  ])("zone %s with languages %j starts in %s", (timeZone, languages, expected) => {
    expect(chooseStartLocale(none, { timeZone, languages })).toEqual({
      locale: expected,
      needsCountryLookup: true,
    });
  });

  it("prefers the explicit choice, then the automatic one, and ignores unknown codes", () => {
    const env = { timeZone: "Europe/Warsaw", languages: [] };
    expect(chooseStartLocale({ chosen: "de", automatic: "en" }, env).locale).toBe("de");
    expect(chooseStartLocale({ chosen: "fr", automatic: "en" }, env)).toEqual({
      locale: "en",
      needsCountryLookup: false,
    });
    expect(chooseStartLocale({ chosen: "fr", automatic: null }, env).locale).toBe("pl");
  });
});

function memoryStorage(initial: Record<string, string> = {}, writable = true) {
  const values = new Map(Object.entries(initial));
  const storage: KeyValueStorage = {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => {
      if (!writable) throw new Error("quota");
      values.set(key, value);
    },
  };
  return { storage, values };
}

function geoAnswer(body: unknown): StartLanguageDeps["fetchGeo"] {
  return async () => new Response(JSON.stringify(body), { status: 200 });
}

function deps(overrides: Partial<StartLanguageDeps>): StartLanguageDeps & { activated: string[] } {
  const activated: string[] = [];
  return {
    activated,
    storage: memoryStorage().storage,
    environment: { timeZone: "Asia/Tokyo", languages: ["ja"] },
    apiBaseUrl: "http://api.test",
    fetchGeo: geoAnswer({ country: "" }),
    loadCatalogue: async () => ({}),
    activate: (locale) => activated.push(locale),
    reload: vi.fn(),
    ...overrides,
  };
}

describe("country look-up at start", () => {
  it("stores the country's language and reloads when it differs", async () => {
    const { storage, values } = memoryStorage();
    const d = deps({ storage, fetchGeo: geoAnswer({ country: "pl" }) });
    expect(await startLanguage(d)).toBe("reloading");
    expect(values.get("dovrik.locale.auto")).toBe("pl");
    expect(d.activated).toEqual(["en"]);
    expect(d.reload).toHaveBeenCalledOnce();
  });

  it("stores without reloading when the guess was right", async () => {
    const { storage, values } = memoryStorage();
    const d = deps({ storage, fetchGeo: geoAnswer({ country: "US" }) });
    expect(await startLanguage(d)).toBe("ready");
    expect(values.get("dovrik.locale.auto")).toBe("en");
    expect(d.reload).not.toHaveBeenCalled();
  });

  it("skips the look-up when a language is stored", async () => {
    const fetchGeo = vi.fn(geoAnswer({ country: "DE" }));
    const d = deps({ storage: memoryStorage({ "dovrik.locale": "ru" }).storage, fetchGeo });
    expect(await startLanguage(d)).toBe("ready");
    expect(fetchGeo).not.toHaveBeenCalled();
    expect(d.activated).toEqual(["ru"]);
  });

  it("does not reload when the answer cannot be remembered", async () => {
    const d = deps({
      storage: memoryStorage({}, false).storage,
      fetchGeo: geoAnswer({ country: "DE" }),
    });
    expect(await startLanguage(d)).toBe("ready");
    expect(d.reload).not.toHaveBeenCalled();
  });

  it.each([
    ["a failed request", async () => Promise.reject(new TypeError("network"))],
    ["an error status", async () => new Response("{}", { status: 500 })],
    ["a body that is not JSON", async () => new Response("<html>", { status: 200 })],
    ["an empty country", geoAnswer({ country: "  " })],
  ])("gives no country on %s", async (_name, fetchGeo) => {
    expect(await lookUpCountry("http://api.test/", fetchGeo)).toBeNull();
  });

  it("gives up after the time limit and aborts the request", async () => {
    vi.useFakeTimers();
    try {
      let signal: AbortSignal | undefined;
      const pending = lookUpCountry("http://api.test", (_url, init) => {
        signal = init.signal;
        return new Promise<Response>(() => {});
      });
      await vi.advanceTimersByTimeAsync(1500);
      expect(await pending).toBeNull();
      expect(signal?.aborted).toBe(true);
    } finally {
      vi.useRealTimers();
    }
  });

  it("asks the geo endpoint of the API base without a doubled slash", async () => {
    const fetchGeo = vi.fn(geoAnswer({ country: "BY" }));
    expect(await lookUpCountry("http://api.test/", fetchGeo)).toBe("BY");
    expect(fetchGeo.mock.calls[0]?.[0]).toBe("http://api.test/geo");
  });
});
