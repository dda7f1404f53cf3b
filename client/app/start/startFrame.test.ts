import { describe, expect, it } from "vitest";
import { dismissStartFrame, rememberStartFrameText, START_FRAME_TEXT_KEY } from "./startFrame";

function fakePage(ids: string[]) {
  const elements = new Map(
    ids.map((id) => [id, { textContent: "" as string | null, removed: false }]),
  );
  const doc = {
    getElementById(id: string) {
      const element = elements.get(id);
      if (!element || element.removed) return null;
      return Object.assign(element, {
        remove() {
          element.removed = true;
        },
      });
    },
  };
  const stored = new Map<string, string>();
  const storage = {
    getItem: (key: string) => stored.get(key) ?? null,
    setItem: (key: string, value: string) => void stored.set(key, value),
  };
  return { elements, doc, stored, storage };
}

describe("start frame", () => {
  it("is taken away once, and a second call is harmless", () => {
    const page = fakePage(["start-frame"]);
    dismissStartFrame(page.doc);
    dismissStartFrame(page.doc);
    expect(page.elements.get("start-frame")?.removed).toBe(true);
  });

  it("remembers the loading text and shows it when the frame showed another language", () => {
    const page = fakePage(["start-frame-text", "start-frame-text-style"]);
    page.stored.set(START_FRAME_TEXT_KEY, JSON.stringify({ lang: "ru", text: "Загрузка…" }));
    rememberStartFrameText("de", "Wird geladen…", page.doc, page.storage);
    expect(JSON.parse(page.stored.get(START_FRAME_TEXT_KEY) ?? "")).toEqual({
      lang: "de",
      text: "Wird geladen…",
    });
    expect(page.elements.get("start-frame-text")?.textContent).toBe("Wird geladen…");
    expect(page.elements.get("start-frame-text-style")?.removed).toBe(true);
  });

  it("leaves a frame that already shows the text alone", () => {
    const page = fakePage(["start-frame-text", "start-frame-text-style"]);
    page.stored.set(START_FRAME_TEXT_KEY, JSON.stringify({ lang: "en", text: "Loading…" }));
    rememberStartFrameText("en", "Loading…", page.doc, page.storage);
    expect(page.elements.get("start-frame-text")?.textContent).toBe("");
    expect(page.elements.get("start-frame-text-style")?.removed).toBe(false);
  });

  it("still works when the storage refuses writes", () => {
    const page = fakePage(["start-frame-text"]);
    const refusing = {
      getItem: () => null,
      setItem: () => {
        throw new Error("quota");
      },
    };
    rememberStartFrameText("pl", "Ładowanie…", page.doc, refusing);
    expect(page.elements.get("start-frame-text")?.textContent).toBe("Ładowanie…");
  });
});
