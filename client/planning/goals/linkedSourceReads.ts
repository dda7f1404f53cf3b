import type { DbAdapter, Statement } from "@data/adapter";
export { createFinanceReads, type FinanceReads } from "@finance/financeReads";

/**
 * The goals domain's only reads of tables that other domains own. Finance exports its own reads
 * (income and category expenses, converted); for the others, each group is what the owning
 * domain will export once it exists (health: weight and activity; habits: habits and their
 * check-ins); until then the SQL lives here, behind these names, and nowhere else in goals.
 */

/** Reads of the health tables that linked goals follow. */
export interface HealthReads {
  /** The most recent weight entry in kg, whatever its date; null without any. */
  latestWeightKg(): Promise<number | null>;
  /** Metres of live activities of one type dated within the period, both ends included. */
  activityDistanceM(type: "run" | "walk" | "swim", from: string, to: string): Promise<number>;
}

export function createHealthReads(db: DbAdapter): HealthReads {
  return {
    async latestWeightKg() {
      const rows = await db.query<{ kg: unknown }>(
        "SELECT kg FROM health_weight ORDER BY date DESC LIMIT 1",
      );
      const kg = rows[0]?.kg;
      return typeof kg === "number" ? kg : null;
    },
    async activityDistanceM(type, from, to) {
      const rows = await db.query<{ total: unknown }>(
        `SELECT COALESCE(SUM(distance_m), 0) AS total FROM health_activity
          WHERE deleted_at IS NULL AND type = ? AND date >= ? AND date <= ?`,
        [type, from, to],
      );
      const total = rows[0]?.total;
      return typeof total === "number" ? total : 0;
    },
  };
}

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
