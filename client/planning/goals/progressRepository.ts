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
  /**
   * Progress of a few goals, reading only their own values, milestones and habit ticks. A goal
   * that averages sub-goals needs them among `goals` too.
   */
  progressOf(goals: readonly Goal[]): Promise<Map<string, number>>;
  /**
   * The log rows today's progress calls for (read only); empty when nothing moved. With `only`,
   * just the latest entries of the goals in `progress` are read.
   */
  plannedLog(
    today: string,
    progress: ReadonlyMap<string, number>,
    scope?: "all" | "only",
  ): Promise<ProgressLogEntry[]>;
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

const placeholders = (n: number) => Array.from({ length: n }, () => "?").join(", ");

/**
 * The aggregates of `n` given goals (the ids bound three times), each through its goal index;
 * CROSS JOIN keeps the goals' habits as the outer loop, so their ticks are read through the
 * ticks' key instead of a scan of every tick.
 */
function progressFactsOfSql(n: number): string {
  const ids = placeholders(n);
  return `
  SELECT 'values' AS source, goal_id, SUM(value) AS amount, COUNT(*) AS n
    FROM goal_values WHERE deleted_at IS NULL AND goal_id IN (${ids}) GROUP BY goal_id
  UNION ALL
  SELECT 'milestones', goal_id, SUM(done = 1), COUNT(*)
    FROM goal_milestones WHERE deleted_at IS NULL AND goal_id IN (${ids}) GROUP BY goal_id
  UNION ALL
  SELECT 'habits', h.goal_id, 0, COUNT(*)
    FROM habits h
    CROSS JOIN habit_checks c ON c.habit_id = h.id
    JOIN goals g ON g.id = h.goal_id
   WHERE h.goal_id IN (${ids}) AND c.done = 1 AND h.deleted_at IS NULL AND g.deleted_at IS NULL
     AND c.date >= substr(g.created_at, 1, 10)
   GROUP BY h.goal_id`;
}

export function createProgressRepository(db: DbAdapter): ProgressRepository {
  return {
    async progressMap(goals) {
      if (!needsProgressSources(goals)) return computeProgressMap(goals);
      const rows = await db.query(PROGRESS_FACTS_SQL, habitCheckInsPerGoal.params);
      return computeProgressMap(goals, factsFromAggregates(rows));
    },

    async progressOf(goals) {
      const ids = goals.filter((goal) => goal.goal_type !== "classic").map((goal) => goal.id);
      if (ids.length === 0) return computeProgressMap(goals);
      const rows = await db.query(progressFactsOfSql(ids.length), [...ids, ...ids, ...ids]);
      return computeProgressMap(goals, factsFromAggregates(rows));
    },

    async plannedLog(today, progress, scope = "all") {
      const ids = [...progress.keys()];
      if (scope === "only" && ids.length === 0) return [];
      // SQLite takes the bare column from the row holding MAX(date), i.e. the latest entry.
      const latestRows = await db.query<Row>(
        scope === "only"
          ? `SELECT goal_id, progress, MAX(date) AS date FROM goal_progress_log
              WHERE goal_id IN (${placeholders(ids.length)}) GROUP BY goal_id`
          : "SELECT goal_id, progress, MAX(date) AS date FROM goal_progress_log GROUP BY goal_id",
        scope === "only" ? ids : [],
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
