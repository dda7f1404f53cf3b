import type { DbAdapter } from "@data/adapter";
import { readText } from "@data/rows";

/**
 * The goals the event dialog offers. SQL on the goals table lives here until goals export a read
 * of their own; goals read the calendar (the "Linked events" figures), so the calendar cannot
 * import the goals domain without a cycle.
 */
export interface GoalOption {
  id: string;
  title: string;
  level: "decade" | "year" | "quarter" | "month";
}

const levels = ["decade", "year", "quarter", "month"] as const;

export async function activeGoals(db: DbAdapter): Promise<GoalOption[]> {
  const rows = await db.query(
    "SELECT id, title, level FROM goals WHERE deleted_at IS NULL AND status = 'active' ORDER BY created_at ASC",
  );
  return rows.map((row) => ({
    id: readText(row.id),
    title: readText(row.title),
    level: levels.find((l) => l === row.level) ?? "month",
  }));
}

/** A goal of any state, for an event that links a goal no longer active. */
export async function goalTitle(db: DbAdapter, id: string): Promise<GoalOption | null> {
  const rows = await db.query("SELECT id, title, level FROM goals WHERE id = ?", [id]);
  const row = rows[0];
  if (!row) return null;
  return {
    id: readText(row.id),
    title: readText(row.title),
    level: levels.find((l) => l === row.level) ?? "month",
  };
}

/** Every goal's parent, deleted goals included: time counts for all ancestors of a goal. */
export async function goalParents(db: DbAdapter): Promise<Map<string, string | null>> {
  const rows = await db.query<{ id: string; parent_id: string | null }>(
    "SELECT id, parent_id FROM goals",
  );
  return new Map(rows.map((row) => [row.id, row.parent_id]));
}
