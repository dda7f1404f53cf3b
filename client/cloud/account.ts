import type { ApiClient } from "./apiClient";
import { OfflineError } from "./errors";

export interface MeAnswer {
  has_telegram: boolean;
  has_google: boolean;
  email: string | null;
}

export async function fetchMe(api: Pick<ApiClient, "request">): Promise<MeAnswer> {
  const answer = (await api.request("GET", "/me")) ?? {};
  return {
    has_telegram: answer.has_telegram === true,
    has_google: answer.has_google === true,
    email: typeof answer.email === "string" && answer.email !== "" ? answer.email : null,
  };
}

export const feedbackMinLength = 3;

export function canSendFeedback(text: string, sending: boolean, insideHost: boolean): boolean {
  return insideHost && !sending && text.trim().length >= feedbackMinLength;
}

export async function sendFeedback(api: Pick<ApiClient, "request">, text: string): Promise<void> {
  await api.request("POST", "/feedback", { text: text.trim() });
}

/** The typed word, trimmed and upper-cased, must be the current language's word. */
export function deletionConfirmed(typed: string, word: string): boolean {
  return typed.trim().toLocaleUpperCase() === word.toLocaleUpperCase();
}

/** Which toast a failed deletion shows: the offline note, or the failure's own text. */
export function deletionFailure(failure: unknown): { offline: true } | { text: string } {
  if (failure instanceof OfflineError) return { offline: true };
  if (failure instanceof Error) return { text: failure.message };
  return { text: String(failure) };
}
