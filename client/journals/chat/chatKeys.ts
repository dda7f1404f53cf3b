/** Cached reads of the conversations and the helpline list, all under "support". */
export const chatKeys = {
  list: (journalId: string | null) => ["support", "chats", journalId ?? "support"] as const,
  messages: (chatId: string) => ["support", "messages", chatId] as const,
  helplines: ["support", "helplines"] as const,
};
