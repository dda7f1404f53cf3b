/** Cached reads of the task screens; all begin with "tasks", so every task change refreshes them. */
export const taskKeys = {
  all: ["tasks"] as const,
  /** The listed tasks and the day they are grouped against. */
  list: ["tasks"] as const,
  /** The goals a task can link to; goal changes refresh them too (the module reads from goals). */
  goals: ["tasks", "goals"] as const,
};
