/**
 * The day's focus: at most three starred tasks, stored in `today.focus` with the day they were
 * starred on. Invariant: a focus whose date is not today counts as empty, so it lapses at midnight
 * without any write.
 */

export const FOCUS_LIMIT = 3;
export const TODAY_WIDGET_ROWS = 8;

export interface StoredFocus {
  date: string;
  ids: string[];
}

/** The focus ids that count today; anything unreadable counts as none. */
export function focusIdsFor(stored: unknown, today: string): string[] {
  if (typeof stored !== "object" || stored === null) return [];
  const { date, ids } = stored as { date?: unknown; ids?: unknown };
  if (date !== today || !Array.isArray(ids)) return [];
  return ids.filter((id): id is string => typeof id === "string");
}

export type FocusToggle = { kind: "stored"; focus: StoredFocus } | { kind: "limit" };

/** Starring or unstarring `id` today; a fourth star is refused and changes nothing. */
export function toggleFocus(stored: unknown, id: string, today: string): FocusToggle {
  const ids = focusIdsFor(stored, today);
  if (ids.includes(id))
    return { kind: "stored", focus: { date: today, ids: ids.filter((x) => x !== id) } };
  if (ids.length >= FOCUS_LIMIT) return { kind: "limit" };
  return { kind: "stored", focus: { date: today, ids: [...ids, id] } };
}

/** Focus tasks first (in starring order), then the others in the order given; at most `limit`. */
export function focusFirst<T extends { id: string }>(
  tasks: readonly T[],
  focusIds: readonly string[],
  limit = TODAY_WIDGET_ROWS,
): T[] {
  const starred = focusIds
    .map((id) => tasks.find((task) => task.id === id))
    .filter((task): task is T => task !== undefined);
  const rest = tasks.filter((task) => !focusIds.includes(task.id));
  return [...starred, ...rest].slice(0, limit);
}
