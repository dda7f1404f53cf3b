import type { ChatTurn } from "@cloud/ai";

/**
 * Rules of the companion chat without React: conversation titles and the window of messages
 * sent with each request.
 */

export const CHAT_WINDOW = 20;
export const TITLE_MAX = 60;
/** Stored in Russian like every built-in name; the dictionary of built-in words shows it. */
export const DEFAULT_CHAT_TITLE = "Разговор";

/** The title of a conversation made from its first message. */
export function chatTitle(firstMessage: string): string {
  const text = firstMessage.replace(/\s+/gu, " ").trim();
  if (text === "") return DEFAULT_CHAT_TITLE;
  const chars = [...text];
  if (chars.length <= TITLE_MAX) return text;
  return `${chars
    .slice(0, TITLE_MAX - 3)
    .join("")
    .trimEnd()}…`;
}

/** The text to send, or null when there is nothing to send. */
export function sendableText(input: string): string | null {
  const text = input.trim();
  return text === "" ? null : text;
}

/** The stored conversation followed by the new message, cut to the last twenty. */
export function requestWindow(stored: readonly ChatTurn[], newText: string): ChatTurn[] {
  const all: ChatTurn[] = [
    ...stored.map(({ role, text }) => ({ role, text })),
    { role: "user", text: newText },
  ];
  return all.slice(-CHAT_WINDOW);
}

export const DISCUSS_MAX = 600;

/** The note's title and text as the subject of "Discuss with AI", at most 600 characters. */
export function discussSubject(title: string | null, text: string | null): string {
  const joined = [title, text]
    .map((part) => (part ?? "").trim())
    .filter((part) => part !== "")
    .join(". ");
  return [...joined].slice(0, DISCUSS_MAX).join("");
}

const clockFormats = new Map<string, Intl.DateTimeFormat>();

/** Hours and minutes of an instant in the zone, like 09:05. */
export function clockTime(instant: string, timeZone: string): string {
  let format = clockFormats.get(timeZone);
  if (!format) {
    format = new Intl.DateTimeFormat("en-GB", {
      hour: "2-digit",
      minute: "2-digit",
      hourCycle: "h23",
      timeZone,
    });
    clockFormats.set(timeZone, format);
  }
  return format.format(new Date(instant));
}
