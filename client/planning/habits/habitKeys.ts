/** Cached reads of the habit screens; all begin with "habits", so every habits change refreshes them. */
export const habitKeys = {
  all: ["habits"] as const,
  lists: ["habits", "list"] as const,
  list: (includeArchived: boolean, today: string) =>
    ["habits", "list", includeArchived, today] as const,
  /** Goal titles change with goals, so this read lives under the goals domain. */
  goalChoices: ["goals", "habitChoices"] as const,
};
