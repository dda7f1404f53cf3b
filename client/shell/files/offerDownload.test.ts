// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { downloadEndEvent, offerDownload } from "./offerDownload";

describe("offerDownload", () => {
  const clicked: string[] = [];
  beforeEach(() => {
    URL.createObjectURL = vi.fn(() => "blob:file");
    URL.revokeObjectURL = vi.fn();
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicked.push(this.download);
    });
  });
  afterEach(() => {
    vi.restoreAllMocks();
    clicked.length = 0;
  });
  const hostSays = (detail: unknown) =>
    window.dispatchEvent(new CustomEvent(downloadEndEvent, { detail }));

  it("settles in the window with how the host says that download ended", async () => {
    const offered = offerDownload(new Blob(["x"]), "a.ics", Promise.resolve("window"));
    let settled = false;
    void offered.then(() => (settled = true));
    await vi.waitFor(() => expect(clicked).toEqual(["a.ics"]));
    // Another file's end, or an outcome the page does not know, is not this one's.
    hostSays({ name: "b.csv", outcome: "saved" });
    hostSays({ name: "a.ics", outcome: "maybe" });
    await Promise.resolve();
    expect(settled).toBe(false);
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    hostSays({ name: "a.ics", outcome: "cancelled" });
    await expect(offered).resolves.toBe("cancelled");
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:file");
  });

  it("hands the file over at once in a browser", async () => {
    await expect(offerDownload(new Blob(["x"]), "a.ics", Promise.resolve("browser"))).resolves.toBe(
      "handed-over",
    );
    expect(clicked).toEqual(["a.ics"]);
  });
});
