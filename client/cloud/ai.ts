import { useCallback, useEffect, useRef, useState } from "react";
import type { LocaleCode } from "@shell/i18n/locales";
import { currentLocale, t } from "@shell/i18n/translate";
import type { ApiAnswer, ApiClient } from "./apiClient";

export type { ApiAnswer } from "./apiClient";
export { HttpError, OfflineError } from "./errors";
import { useCloud } from "./cloudContext";
import { HttpError, OfflineError } from "./errors";

/**
 * The AI requests every domain may make (the companion chat, the assistant roles, the crisis
 * helplines) and the one table that turns their failures into text. Domains reach the cloud
 * only through this module and `cloudContext`.
 */

export interface ChatTurn {
  role: "user" | "model";
  text: string;
}

/** The journal a conversation is about, its title as shown to the person. */
export interface ChatTopic {
  kind: string;
  title: string;
}

export interface ChatRequest {
  messages: readonly ChatTurn[];
  lang: LocaleCode;
  topic?: ChatTopic;
}

export interface ChatReply {
  reply: string;
  crisis: boolean;
}

/** An answer that lacks the fields the screen needs is a failed answer, not an empty one. */
export class MalformedAnswerError extends Error {
  constructor() {
    super("malformed answer");
    this.name = "MalformedAnswerError";
  }
}

export async function sendChat(api: ApiClient, request: ChatRequest): Promise<ChatReply> {
  const body: Record<string, unknown> = { messages: request.messages, lang: request.lang };
  if (request.topic) body.topic = request.topic;
  const answer = (await api.request("POST", "/support/chat", body)) ?? {};
  if (typeof answer.reply !== "string") throw new MalformedAnswerError();
  return { reply: answer.reply, crisis: answer.crisis === true };
}

export type AiRole =
  | "smart_coach"
  | "goal_decompose"
  | "day_planner"
  | "health_doc"
  | "health_qa"
  | "business_manager";

/** The role's `result` object; its fields are read and checked by the calling screen. */
export async function requestAiHelper(
  api: ApiClient,
  role: AiRole,
  fields: Record<string, unknown>,
  lang: LocaleCode = currentLocale(),
): Promise<ApiAnswer> {
  const answer = (await api.request("POST", "/ai/helper", { ...fields, role, lang })) ?? {};
  const result = answer.result;
  if (result === null || typeof result !== "object" || Array.isArray(result)) {
    throw new MalformedAnswerError();
  }
  return result as ApiAnswer;
}

/** The helpline list as the server sends it; read with the companion's rules. */
/**
 * Whether the server has an assistant, asked before anyone types to it; null when it cannot be
 * told (no connection, or a server that does not answer the question).
 */
export async function fetchAiAvailable(api: ApiClient): Promise<boolean | null> {
  try {
    const answer = await api.request("GET", "/ai/status");
    return typeof answer?.available === "boolean" ? answer.available : null;
  } catch {
    return null;
  }
}

export async function fetchCrisisContacts(api: ApiClient): Promise<ApiAnswer> {
  return (await api.raw("GET", "/crisis-contacts", undefined, false)) ?? {};
}

const errorCode = (failure: HttpError): string =>
  typeof failure.body.error === "string" ? failure.body.error : "";

/** The text shown for a failed AI request, in the current interface language. */
export function aiErrorMessage(failure: unknown, lang: LocaleCode = currentLocale()): string {
  if (failure instanceof OfflineError) return t("ai.offline");
  if (!(failure instanceof HttpError)) return t("ai.error");
  switch (errorCode(failure)) {
    case "ai_limit":
      return t("ai.limit");
    case "ai_unavailable":
      return t("ai.unavailable");
    case "ai_error":
      return failure.message.includes("перегружен") ? t("ai.busy") : t("ai.error");
    default: {
      // The server words its other refusals in Russian only.
      const serverText = typeof failure.body.message === "string" ? failure.body.message : "";
      return lang === "ru" && serverText.trim() !== "" ? serverText : t("ai.error");
    }
  }
}

/** The line under the chat's input after a failed send. */
export function chatErrorMessage(failure: unknown, lang: LocaleCode = currentLocale()): string {
  if (failure instanceof OfflineError) return t("support.chat.offline");
  if (failure instanceof HttpError) return aiErrorMessage(failure, lang);
  return t("support.chat.error");
}

export type AiRequestState<T> =
  { status: "thinking" } | { status: "failed"; error: string } | { status: "done"; result: T };

/**
 * One AI request of a dialog: it starts when the dialog mounts, and `retry` asks again. An
 * answer that arrives after the dialog closed, or after a newer request began, is dropped.
 */
export function useAiRequest<T>(
  run: (api: ApiClient) => Promise<T>,
): AiRequestState<T> & { retry: () => void } {
  const { api } = useCloud();
  const [state, setState] = useState<AiRequestState<T>>({ status: "thinking" });
  const runRef = useRef(run);
  runRef.current = run;
  const generation = useRef({ n: 0 });

  const start = useCallback(() => {
    const mine = ++generation.current.n;
    setState({ status: "thinking" });
    runRef.current(api).then(
      (result) => {
        if (generation.current.n === mine) setState({ status: "done", result });
      },
      (failure: unknown) => {
        if (generation.current.n === mine) {
          setState({ status: "failed", error: aiErrorMessage(failure) });
        }
      },
    );
  }, [api]);

  useEffect(() => {
    const counter = generation.current;
    start();
    return () => {
      counter.n++;
    };
  }, [start]);

  return { ...state, retry: start };
}
