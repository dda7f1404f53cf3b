/** Cached reads: journals under "journals", the mood diary under "diary". */
export const journalKeys = {
  list: ["journals", "list"] as const,
  notes: (journalId: string) => ["journals", "notes", journalId] as const,
};

export const diaryKeys = {
  entries: ["diary", "entries"] as const,
  series: (from: string, to: string) => ["diary", "series", from, to] as const,
  links: (today: string) => ["diary", "links", today] as const,
};

/** What the server's assistant can do, under "support". */
export const supportKeys = {
  aiStatus: ["support", "ai-status"] as const,
};
