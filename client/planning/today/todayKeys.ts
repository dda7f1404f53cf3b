/**
 * Cached reads of the Today page. Calendar occurrences live under "calendar" so that calendar
 * changes refresh them; everything else under "today" (stale after any domain it reads from) or
 * "weekly" (the saved reviews).
 */
export const todayKeys = {
  occurrences: (from: string, to: string, scope: "visible" | "all" = "visible") =>
    ["calendar", "today", from, to, scope] as const,
  /** Under "goals": any goal change refreshes the card. */
  monthGoals: ["goals", "today", "month"] as const,
  /** Under "tasks": any task change refreshes the two task cards. */
  dayTasks: ["tasks", "today"] as const,
  /** Under "habits": any habit change or tick refreshes the card. */
  dayHabits: ["habits", "today"] as const,
  money: (today: string) => ["today", "money", today] as const,
  week: (monday: string) => ["today", "week", monday] as const,
  review: (monday: string) => ["weekly", monday] as const,
};
