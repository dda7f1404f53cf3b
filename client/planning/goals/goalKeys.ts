/** Cached reads of the goals screens; all begin with "goals", so every goals change refreshes them. */
export const goalKeys = {
  all: ["goals"] as const,
  board: ["goals", "board"] as const,
  milestones: (goalId: string) => ["goals", "milestones", goalId] as const,
  values: (goalId: string) => ["goals", "values", goalId] as const,
  history: (goalId: string) => ["goals", "history", goalId] as const,
  allHistories: ["goals", "history"] as const,
  /** Habit titles change with habits, so this read lives under the habits domain. */
  linkedHabits: (goalId: string) => ["habits", "byGoal", goalId] as const,
  /** The businesses a goal can follow change with the business domain. */
  businessChoices: ["business", "goalChoices"] as const,
  /** Calendar time for a goal changes with events, so this read lives under the calendar domain. */
  eventMinutes: (goalId: string) => ["calendar", "goalMinutes", goalId] as const,
};
