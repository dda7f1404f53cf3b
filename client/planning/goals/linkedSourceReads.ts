import type { DbAdapter, Statement } from "@data/adapter";

/**
 * The goals domain's only reads of tables that other domains own and do not export yet (habits
 * and their check-ins); until then the SQL lives here, behind these names, and nowhere else in
 * goals. Health figures come from the health domain's own reads (`@health/healthReads`).
 */

/** Reads of the habits tables that habit-type goals count. */
export interface HabitReads {
  /** Titles of the habits, not archived, that count towards the goal, in the habits' order. */
  titlesForGoal(goalId: string): Promise<string[]>;
}

export function createHabitReads(db: DbAdapter): HabitReads {
  return {
    async titlesForGoal(goalId) {
      const rows = await db.query(
        `SELECT title FROM habits WHERE goal_id = ? AND archived = 0 AND deleted_at IS NULL
          ORDER BY sort ASC, created_at ASC`,
        [goalId],
      );
      return rows.map((row) => String(row.title));
    },
  };
}

/**
 * Done check-ins per goal, as rows ('habits', goal_id, 0, n), counted from the goal's creation
 * day (its UTC date); archived habits still count. A statement rather than a read so the
 * progress map can send it to the host in the same statement as its own aggregates (one round
 * trip for the whole map).
 */
export const habitCheckInsPerGoal: Statement = {
  sql: `SELECT 'habits' AS source, h.goal_id, 0 AS amount, COUNT(*) AS n
    FROM habit_checks c
    JOIN habits h ON h.id = c.habit_id
    JOIN goals g ON g.id = h.goal_id
   WHERE c.done = 1 AND h.deleted_at IS NULL AND g.deleted_at IS NULL
     AND c.date >= substr(g.created_at, 1, 10)
   GROUP BY h.goal_id`,
};
