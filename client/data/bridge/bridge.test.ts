import { describe, expect, it, vi } from "vitest";
import { HostError } from "./errorText";
import { createBridge } from "./invoke";
import type { FetchLike } from "./transports";

const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status });

describe("bridge", () => {
  it("uses the window's message handler first and never probes HTTP", async () => {
    // The message goes as JSON text and the answer comes back as JSON text.
    const postMessage = vi.fn(async (_message: string) => JSON.stringify([{ n: 1 }]));
    const fetchImpl = vi.fn<FetchLike>();
    const bridge = createBridge({
      scope: { webkit: { messageHandlers: { dovrik: { postMessage } } } },
      fetch: fetchImpl,
    });
    expect(await bridge.mode()).toBe("window");
    expect(await bridge.invoke("db_query", { sql: "S", params: [] })).toEqual([{ n: 1 }]);
    expect(JSON.parse(postMessage.mock.calls[0]?.[0] ?? "")).toEqual({
      command: "db_query",
      args: { sql: "S", params: [] },
    });
    expect(fetchImpl).not.toHaveBeenCalled();
  });

  it("rejects with the window host's text", async () => {
    const postMessage = vi.fn(async () => Promise.reject(new Error("база данных не открыта")));
    const bridge = createBridge({
      scope: { webkit: { messageHandlers: { dovrik: { postMessage } } } },
      fetch: undefined,
    });
    await expect(bridge.invoke("db_query")).rejects.toThrow(
      new HostError("база данных не открыта", "db_query"),
    );
  });

  it("switches to browser mode when app_info answers, probing only once", async () => {
    const fetchImpl = vi.fn<FetchLike>(async (url) =>
      url === "/bridge/app_info"
        ? json(200, { mode: "browser" })
        : json(422, "ключ в хранилище повреждён"),
    );
    const bridge = createBridge({ scope: {}, fetch: fetchImpl });
    expect(await bridge.mode()).toBe("browser");
    await expect(bridge.invoke("session_get")).rejects.toThrow("ключ в хранилище повреждён");
    expect(fetchImpl.mock.calls.map((c) => c[0])).toEqual([
      "/bridge/app_info",
      "/bridge/session_get",
    ]);
    expect(fetchImpl.mock.calls[1]?.[1]).toMatchObject({
      method: "POST",
      credentials: "same-origin",
    });
  });

  it("stays in browser mode when the host refuses the probe, so its text can be shown", async () => {
    const fetchImpl = vi.fn<FetchLike>(async () => json(403, "доступ запрещён"));
    const bridge = createBridge({ scope: {}, fetch: fetchImpl });
    expect(await bridge.mode()).toBe("browser");
    await expect(bridge.invoke("session_get")).rejects.toThrow("доступ запрещён");
  });

  it("resolves a null body of a successful command as null", async () => {
    const fetchImpl = vi.fn<FetchLike>(async (url) =>
      url === "/bridge/app_info" ? json(200, {}) : new Response("null", { status: 200 }),
    );
    expect(await createBridge({ scope: {}, fetch: fetchImpl }).invoke("session_clear")).toBeNull();
  });

  it.each([
    ["no server", async () => Promise.reject(new TypeError("fetch failed"))],
    ["a page that is not the host", async () => new Response("<html>", { status: 200 })],
    [
      "a development server's 404 page",
      async () => new Response("<!doctype html>", { status: 404 }),
    ],
  ])("falls back to preview with %s and sends no commands", async (_name, impl) => {
    const fetchImpl = vi.fn<FetchLike>(impl);
    const bridge = createBridge({ scope: {}, fetch: fetchImpl });
    expect(await bridge.mode()).toBe("preview");
    await expect(bridge.invoke("db_query")).rejects.toBeInstanceOf(HostError);
    expect(fetchImpl).toHaveBeenCalledOnce();
  });
});
