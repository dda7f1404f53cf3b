import type { DbAdapter } from "@data/adapter";

/**
 * The account statistics' own reads: one query each, over the other domains' tables. Days are
 * calendar dates (`YYYY-MM-DD`, both ends included); a done time counts on the UTC date of its
 * timestamp (its first ten characters), as it is stored.
 */

export interface GoalCounts {
  active: number;
  doneMonth: number;
  doneYear: number;
}

export interface ActivityGroup {
  type: string;
  customTypeId: string | null;
  customName: string | null;
  count: number;
  distanceM: number;
  durationSec: number;
}

export interface WeightChange {
  /** The last weight of the period, by date. */
  last: number;
  /** last − (the last weight before the period, or else the first of the period), to 0.1. */
  delta: number;
}

export interface DiaryFigures {
  entries: number;
  /** Mean mood to one decimal; null when no entry has a mood. */
  mood: number | null;
}

export interface StatisticsRepository {
  /** Every date with any record, ascending and distinct. */
  activeDates(): Promise<string[]>;
  goals(month: string, year: string): Promise<GoalCounts>;
  activity(from: string, to: string): Promise<ActivityGroup[]>;
  weightChange(from: string, to: string): Promise<WeightChange | null>;
  diary(from: string, to: string): Promise<DiaryFigures>;
  tasksDone(from: string, to: string): Promise<number>;
}

const num = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/** To one decimal, half away from zero, without the float's tail (80.0 − 81.2 → −1.2). */
export const oneDecimal = (value: number) =>
  (Math.sign(value) * Math.round(Math.abs(value) * 10)) / 10 + 0;

/**
 * The dates of a large table with a date index that have a live row: the distinct dates come from
 * the index alone, then one index probe per date finds a row that is not deleted. Reading every
 * row for its deleted_at instead (or letting the planner walk the index and fetch each row) is
 * more than ten times slower on ten years of records.
 */
const liveDates = (
  table: "health_food" | "health_activity" | "fin_transactions" | "diary_entries",
) =>
  `SELECT day FROM (SELECT DISTINCT date AS day FROM ${table})
    WHERE EXISTS (SELECT 1 FROM ${table} r WHERE r.date = day AND r.deleted_at IS NULL)`;

export function createStatisticsRepository(db: DbAdapter): StatisticsRepository {
  return {
    async activeDates() {
      const rows = await db.query<{ day: unknown }>(
        `${liveDates("health_food")}
         UNION ${liveDates("health_activity")}
         UNION ${liveDates("fin_transactions")}
         UNION ${liveDates("diary_entries")}
         UNION SELECT date FROM journal_entries WHERE deleted_at IS NULL
         UNION SELECT date FROM journal_notes WHERE deleted_at IS NULL
         UNION SELECT date FROM health_weight
         UNION SELECT substr(done_at, 1, 10) FROM tasks
          WHERE deleted_at IS NULL AND status = 'done' AND done_at IS NOT NULL
         UNION SELECT substr(done_at, 1, 10) FROM event_done
         ORDER BY 1`,
      );
      return rows.map((row) => String(row.day));
    },

    async goals(month, year) {
      const [row] = await db.query<Record<string, unknown>>(
        `SELECT TOTAL(status = 'active') AS active,
                TOTAL(status = 'done' AND substr(updated_at, 1, 7) = ?) AS done_month,
                TOTAL(status = 'done' AND substr(updated_at, 1, 4) = ?) AS done_year
           FROM goals WHERE deleted_at IS NULL`,
        [month, year],
      );
      return {
        active: num(row?.active),
        doneMonth: num(row?.done_month),
        doneYear: num(row?.done_year),
      };
    },

    async activity(from, to) {
      const rows = await db.query<Record<string, unknown>>(
        `SELECT a.type, a.custom_type_id, MAX(t.name) AS custom_name, COUNT(*) AS n,
                TOTAL(a.distance_m) AS distance_m, TOTAL(a.duration_sec) AS duration_sec
           FROM health_activity a LEFT JOIN health_activity_types t ON t.id = a.custom_type_id
          WHERE a.deleted_at IS NULL AND a.date >= ? AND a.date <= ?
          GROUP BY a.type, a.custom_type_id
          ORDER BY n DESC, a.type, custom_name`,
        [from, to],
      );
      return rows.map((row) => ({
        type: String(row.type),
        customTypeId: typeof row.custom_type_id === "string" ? row.custom_type_id : null,
        customName: typeof row.custom_name === "string" ? row.custom_name : null,
        count: num(row.n),
        distanceM: num(row.distance_m),
        durationSec: num(row.duration_sec),
      }));
    },

    async weightChange(from, to) {
      const [row] = await db.query<Record<string, unknown>>(
        `SELECT (SELECT kg FROM health_weight WHERE date >= ? AND date <= ?
                  ORDER BY date DESC LIMIT 1) AS last,
                (SELECT kg FROM health_weight WHERE date < ? ORDER BY date DESC LIMIT 1) AS before,
                (SELECT kg FROM health_weight WHERE date >= ? AND date <= ?
                  ORDER BY date LIMIT 1) AS first`,
        [from, to, from, from, to],
      );
      if (typeof row?.last !== "number") return null;
      const base = typeof row.before === "number" ? row.before : num(row.first);
      return { last: row.last, delta: oneDecimal(row.last - base) };
    },

    async diary(from, to) {
      const [row] = await db.query<Record<string, unknown>>(
        `SELECT COUNT(*) AS n, AVG(mood) AS mood FROM diary_entries
          WHERE deleted_at IS NULL AND date >= ? AND date <= ?`,
        [from, to],
      );
      return {
        entries: num(row?.n),
        mood: typeof row?.mood === "number" ? oneDecimal(row.mood) : null,
      };
    },

    async tasksDone(from, to) {
      const [row] = await db.query<{ n: unknown }>(
        `SELECT COUNT(*) AS n FROM tasks
          WHERE deleted_at IS NULL AND status = 'done' AND substr(done_at, 1, 10) >= ?
            AND substr(done_at, 1, 10) <= ?`,
        [from, to],
      );
      return num(row?.n);
    },
  };
}
