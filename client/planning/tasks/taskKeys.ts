/** Cached reads of the task screens; the task list begins with "tasks", so every task change refreshes it. */
export const taskKeys = {
  all: ["tasks"] as const,
  /** The listed tasks and the day they are grouped against. */
  list: ["tasks"] as const,
  /**
   * The goals a task can link to and whose titles rows show. Goal changes outdate them and task
   * changes do not, so the read lives under the goals domain.
   */
  goals: ["goals", "taskChoices"] as const,
};
