import { bridge, type RuntimeMode } from "@data/bridge/invoke";

/** How a download ended: "handed-over" where the browser keeps its downloads itself. */
export type DownloadOutcome = "saved" | "cancelled" | "failed" | "handed-over";

export const downloadEndEvent = "dovrik-download";

/** How long a browser's download may take to read the file before its address is let go. */
const browserReadMs = 10_000;

const isOutcome = (value: unknown): value is DownloadOutcome =>
  value === "saved" || value === "cancelled" || value === "failed";

/** The outcome of the next download named `name` that the host reports. */
function downloadEnd(name: string): Promise<DownloadOutcome> {
  return new Promise((resolve) => {
    const heard = (event: Event) => {
      const detail = (event as CustomEvent<{ name?: unknown; outcome?: unknown }>).detail;
      if (detail?.name !== name || !isOutcome(detail.outcome)) return;
      window.removeEventListener(downloadEndEvent, heard);
      resolve(detail.outcome);
    };
    window.addEventListener(downloadEndEvent, heard);
  });
}

/**
 * Hands a file to the person as a download.
 *
 * In the desktop window the host asks where to save it (or whether at all) and, once the download
 * has ended, tells the page how with a `dovrik-download` event whose detail is {name, outcome}; the
 * promise settles with that outcome. A browser keeps its downloads itself: there the file is
 * handed over and the promise settles at once with "handed-over".
 */
export async function offerDownload(
  file: Blob,
  name: string,
  mode: Promise<RuntimeMode> = bridge.mode(),
): Promise<DownloadOutcome> {
  const inWindow = (await mode) === "window";
  const ended = inWindow ? downloadEnd(name) : Promise.resolve<DownloadOutcome>("handed-over");
  const url = URL.createObjectURL(file);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  if (!inWindow) {
    setTimeout(() => URL.revokeObjectURL(url), browserReadMs);
    return ended;
  }
  try {
    return await ended;
  } finally {
    URL.revokeObjectURL(url);
  }
}
