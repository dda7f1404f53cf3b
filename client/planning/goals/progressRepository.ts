import type { DbAdapter, Row } from "@data/adapter";
import { factsFromAggregates } from "./goalRows";
import { habitCheckInsPerGoal } from "@planning/habits/habitReads";
import type { Goal, ProgressLogEntry } from "./model";
import { computeProgressMap, needsProgressSources } from "./progress";
import { HISTORY_LENGTH, planProgressLog } from "./progressLog";

export interface ProgressHistoryEntry {
  date: string;
  progress: number;
}

/** The progress map of all goals, the daily progress log and a goal's logged history. */
export interface ProgressRepository {
  /** Progress of every given live goal. */
  progressMap(goals: readonly Goal[]): Promise<Map<string, number>>;
  /** The log rows today's progress calls for (read only); empty when nothing moved. */
  plannedLog(today: string, progress: ReadonlyMap<string, number>): Promise<ProgressLogEntry[]>;
  /** Writes the rows in one transaction, replacing a goal's row of the same day. */
  writeLog(rows: readonly ProgressLogEntry[]): Promise<void>;
  history(goalId: string): Promise<ProgressHistoryEntry[]>;
}

/**
 * The aggregates of the progress map (values, milestones, habit check-ins), computed per goal by
 * the database and sent in one statement so the map costs one round trip to the host.
 * NOT INDEXED: one pass over the table and a sort beats walking the goal index with a row
 * lookup per value (about half the time with 20,000 values).
 */
const PROGRESS_FACTS_SQL = `
  SELECT 'values' AS source, goal_id, SUM(value) AS amount, COUNT(*) AS n
    FROM goal_values NOT INDEXED WHERE deleted_at IS NULL GROUP BY goal_id
  UNION ALL
  SELECT 'milestones', goal_id, SUM(done = 1), COUNT(*)
    FROM goal_milestones NOT INDEXED WHERE deleted_at IS NULL GROUP BY goal_id
  UNION ALL
  ${habitCheckInsPerGoal.sql}`;

export function createProgressRepository(db: DbAdapter): ProgressRepository {
  return {
    async progressMap(goals) {
      if (!needsProgressSources(goals)) return computeProgressMap(goals);
      const rows = await db.query(PROGRESS_FACTS_SQL, habitCheckInsPerGoal.params);
      return computeProgressMap(goals, factsFromAggregates(rows));
    },

    async plannedLog(today, progress) {
      // SQLite takes the bare column from the row holding MAX(date), i.e. the latest entry.
      const latestRows = await db.query<Row>(
        "SELECT goal_id, progress, MAX(date) AS date FROM goal_progress_log GROUP BY goal_id",
      );
      const latest = new Map<string, number>();
      for (const row of latestRows) {
        if (typeof row.goal_id === "string" && typeof row.progress === "number") {
          latest.set(row.goal_id, row.progress);
        }
      }
      return planProgressLog(progress, latest, today);
    },

    async writeLog(rows) {
      if (rows.length === 0) return;
      await db.batch(
        rows.map((row) => ({
          sql: `INSERT INTO goal_progress_log (goal_id, date, progress) VALUES (?, ?, ?)
                ON CONFLICT (goal_id, date) DO UPDATE SET progress = excluded.progress`,
          params: [row.goal_id, row.date, row.progress],
        })),
      );
    },

    async history(goalId) {
      const rows = await db.query(
        "SELECT date, progress FROM goal_progress_log WHERE goal_id = ? ORDER BY date DESC LIMIT ?",
        [goalId, HISTORY_LENGTH],
      );
      return rows.map((row) => ({
        date: String(row.date),
        progress: typeof row.progress === "number" ? row.progress : 0,
      }));
    },
  };
}
