/**
 * The start frame of index.html: painted before any module runs and kept on top of the
 * interface until the first real screen (a gate screen other than loading, or a page in the
 * layout) is mounted, so the start shows one steady frame instead of the steps in between.
 * public/start-frame.js paints it with the loading text this module remembers at every start.
 */
export const START_FRAME_ID = "start-frame";
export const START_FRAME_TEXT_KEY = "dovrik.startFrame";

interface FrameDocument {
  getElementById(id: string): { remove(): void; textContent: string | null } | null;
}

interface FrameStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function browserDocument(): FrameDocument | null {
  return typeof document === "undefined" ? null : document;
}

function browserStorage(): FrameStorage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

/** Takes the frame away; harmless when it is already gone. */
export function dismissStartFrame(doc: FrameDocument | null = browserDocument()): void {
  doc?.getElementById(START_FRAME_ID)?.remove();
}

/**
 * Remembers the loading text for the next start and shows it now if the frame still shows
 * another one (the language changed since the last start).
 */
export function rememberStartFrameText(
  lang: string,
  text: string,
  doc: FrameDocument | null = browserDocument(),
  storage: FrameStorage | null = browserStorage(),
): void {
  const value = JSON.stringify({ lang, text });
  let previous: string | null = null;
  try {
    previous = storage?.getItem(START_FRAME_TEXT_KEY) ?? null;
    if (previous !== value) storage?.setItem(START_FRAME_TEXT_KEY, value);
  } catch {
    // Storage that cannot be written: the next start's frame has no text, nothing more.
  }
  if (previous === value) return;
  const shown = doc?.getElementById("start-frame-text");
  if (!shown) return;
  doc?.getElementById("start-frame-text-style")?.remove();
  shown.textContent = text;
}
