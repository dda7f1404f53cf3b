import { useQuery, useQueryClient } from "@tanstack/react-query";
import { fetchCrisisContacts } from "@cloud/ai";
import { useCloud } from "@cloud/cloudContext";
import { domainMutation } from "@data/useDomainMutation";
import { useJournalsRepositories } from "../useJournalQueries";
import { chatKeys } from "./chatKeys";
import type { Exchange } from "./chatRepository";
import {
  HELPLINES_FRESH_MS,
  type HelplineList,
  readHelplineList,
  storedHelplineList,
} from "./crisis";

const useSupportMutation = domainMutation("support");

export function useChatList(journalId: string | null) {
  const { chats } = useJournalsRepositories();
  return useQuery({
    queryKey: chatKeys.list(journalId),
    queryFn: () => chats.listChats(journalId),
  });
}

export function useChatMessages(chatId: string | null) {
  const { chats } = useJournalsRepositories();
  return useQuery({
    queryKey: chatKeys.messages(chatId ?? ""),
    queryFn: () => chats.messages(chatId ?? ""),
    enabled: chatId !== null,
  });
}

/** Stores an answered message; the new conversation's messages are read before it is shown. */
export function useSaveExchange() {
  const { chats } = useJournalsRepositories();
  const client = useQueryClient();
  return useSupportMutation(async (exchange: Exchange) => {
    const id = await chats.saveExchange(exchange);
    await client.prefetchQuery({
      queryKey: chatKeys.messages(id),
      queryFn: () => chats.messages(id),
      staleTime: 0,
    });
    return id;
  });
}

export function useRemoveChat() {
  const { chats } = useJournalsRepositories();
  return useSupportMutation((chatId: string) => chats.remove(chatId));
}

// The last list the server sent and when: any change under "support" marks the cached read
// stale, and the list must still not be asked for again within the hour.
let lastFetched: { at: number; list: HelplineList } | null = null;

/**
 * The helpline list: asked from the server at most once an hour; a failure falls back to the
 * last list received, kept in settings, which may be none.
 */
export function useHelplines(enabled: boolean) {
  const { api } = useCloud();
  const { settings } = useJournalsRepositories();
  return useQuery({
    queryKey: chatKeys.helplines,
    enabled,
    staleTime: HELPLINES_FRESH_MS,
    queryFn: async () => {
      if (lastFetched && Date.now() - lastFetched.at < HELPLINES_FRESH_MS) return lastFetched.list;
      try {
        const list = readHelplineList(await fetchCrisisContacts(api));
        if (list === null) throw new Error("unreadable helpline list");
        lastFetched = { at: Date.now(), list };
        await settings.set("support.crisis_cache", storedHelplineList(list)).catch(() => undefined);
        return list;
      } catch {
        return readHelplineList(await settings.get("support.crisis_cache").catch(() => null));
      }
    },
  });
}
