import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { activateCatalogue } from "@shell/i18n/translate";
import en from "../shell/locales/en.json";
import ru from "../shell/locales/ru.json";
import {
  aiErrorMessage,
  chatErrorMessage,
  fetchAiAvailable,
  MalformedAnswerError,
  requestAiHelper,
  sendChat,
} from "./ai";
import { ApiClient, type FetchFn } from "./apiClient";
import { HttpError, OfflineError } from "./errors";

beforeEach(() => activateCatalogue("en", en));
afterEach(() => activateCatalogue("ru", ru));

const http = (error: string, message?: string) =>
  new HttpError(400, message === undefined ? { error } : { error, message });

describe("AI failures as text", () => {
  it.each<[string, unknown, string]>([
    ["no connection", new OfflineError(), "No connection to the server — try again later."],
    ["the daily limit", http("ai_limit"), "Today's assistant request limit has been reached."],
    [
      "no model configured",
      http("ai_unavailable"),
      "The assistant is not configured on the server.",
    ],
    [
      "an overloaded model",
      http("ai_error", "Модель перегружена, попробуйте позже"),
      "The assistant is overloaded right now — try again in a minute.",
    ],
    [
      "another model failure",
      http("ai_error", "Таймаут"),
      "The assistant didn't respond. Please try again.",
    ],
    [
      "an unknown code",
      http("bad_request", "Слишком длинно"),
      "The assistant didn't respond. Please try again.",
    ],
    [
      "a malformed answer",
      new MalformedAnswerError(),
      "The assistant didn't respond. Please try again.",
    ],
    ["anything else", new TypeError("boom"), "The assistant didn't respond. Please try again."],
  ])("%s", (_case, failure, text) => {
    expect(aiErrorMessage(failure, "en")).toBe(text);
  });

  it("shows the server's own words for an unknown code only in Russian", () => {
    activateCatalogue("ru", ru);
    expect(aiErrorMessage(http("bad_request", "Слишком длинно"), "ru")).toBe("Слишком длинно");
    expect(aiErrorMessage(http("bad_request"), "ru")).toBe(ru.ai.error);
    expect(aiErrorMessage(http("ai_limit", "Лимит"), "ru")).toBe(ru.ai.limit);
  });

  it("words a failed chat send by the kind of failure", () => {
    expect(chatErrorMessage(new OfflineError(), "en")).toBe(en.support.chat.offline);
    expect(chatErrorMessage(http("ai_limit"), "en")).toBe(en.ai.limit);
    expect(chatErrorMessage(new MalformedAnswerError(), "en")).toBe(en.support.chat.error);
  });
});

describe("requests", () => {
  function client(answer: unknown, seen: { path: string; body: unknown }[]) {
    const fetchFn: FetchFn = async (url, init) => {
      seen.push({ path: url.replace("http://api.test", ""), body: JSON.parse(String(init.body)) });
      return new Response(JSON.stringify(answer), { status: 200 });
    };
    const api = new ApiClient(
      "http://api.test",
      {
        getRefresh: () => "r",
        setRefresh: async () => undefined,
        onSignedOut: () => undefined,
      },
      fetchFn,
    );
    api.setAccess("a");
    return api;
  }

  it("sends the topic only when there is one and reads the crisis flag", async () => {
    const seen: { path: string; body: unknown }[] = [];
    const api = client({ reply: "ok", crisis: true }, seen);
    const messages = [{ role: "user" as const, text: "hi" }];
    expect(await sendChat(api, { messages, lang: "en" })).toEqual({ reply: "ok", crisis: true });
    await sendChat(api, { messages, lang: "de", topic: { kind: "travel", title: "Reisen" } });
    expect(seen).toEqual([
      { path: "/support/chat", body: { messages, lang: "en" } },
      {
        path: "/support/chat",
        body: { messages, lang: "de", topic: { kind: "travel", title: "Reisen" } },
      },
    ]);
  });

  it("refuses answers without their fields", async () => {
    await expect(
      sendChat(client({ crisis: false }, []), { messages: [], lang: "ru" }),
    ).rejects.toBeInstanceOf(MalformedAnswerError);
    await expect(
      requestAiHelper(client({ result: [] }, []), "smart_coach", {}, "ru"),
    ).rejects.toBeInstanceOf(MalformedAnswerError);
    const seen: { path: string; body: unknown }[] = [];
    expect(
      await requestAiHelper(
        client({ result: { summary: "s" } }, seen),
        "smart_coach",
        { today: "2026-12-01" },
        "pl",
      ),
    ).toEqual({ summary: "s" });
    expect(seen[0]).toEqual({
      path: "/ai/helper",
      body: { today: "2026-12-01", role: "smart_coach", lang: "pl" },
    });
  });
});

describe("whether the assistant is there", () => {
  it("asks the server once and reads only a yes or a no", async () => {
    const answers = [
      new Response(JSON.stringify({ available: false }), { status: 200 }),
      new Response(JSON.stringify({ available: true }), { status: 200 }),
      new Response(JSON.stringify({ error: "not_found" }), { status: 404 }),
    ];
    const paths: string[] = [];
    const api = new ApiClient(
      "http://api.test",
      { getRefresh: () => "r", setRefresh: async () => undefined, onSignedOut: () => undefined },
      async (url) => {
        paths.push(url.replace("http://api.test", ""));
        return answers.shift()!;
      },
    );
    api.setAccess("a");
    expect(await fetchAiAvailable(api)).toBe(false);
    expect(await fetchAiAvailable(api)).toBe(true);
    expect(await fetchAiAvailable(api)).toBeNull();
    expect(paths).toEqual(["/ai/status", "/ai/status", "/ai/status"]);
  });
});
