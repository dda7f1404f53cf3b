/**
 * The conversation selected in each scope (a journal's id, or "support" for the Companion
 * page), kept for the life of the process and never stored.
 */
const selected = new Map<string, string | null>();

export const scopeOf = (journalId: string | null): string => journalId ?? "support";

export function selectedChat(scope: string): string | null {
  return selected.get(scope) ?? null;
}

export function rememberChat(scope: string, chatId: string | null): void {
  selected.set(scope, chatId);
}
