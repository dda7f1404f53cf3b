import type { DbAdapter } from "@data/adapter";

/**
 * The journals domain's only read of another domain's table: the days with a workout, which the
 * diary's mood links count as the tag "тренировка". The health domain will export this read.
 */
export interface WorkoutReads {
  /** Distinct dates with live workouts within [from, to]. */
  activityDates(from: string, to: string): Promise<string[]>;
}

export function createWorkoutReads(db: DbAdapter): WorkoutReads {
  return {
    async activityDates(from, to) {
      const rows = await db.query<{ date: unknown }>(
        `SELECT DISTINCT date FROM health_activity
          WHERE deleted_at IS NULL AND date >= ? AND date <= ? ORDER BY date`,
        [from, to],
      );
      return rows.map((row) => String(row.date));
    },
  };
}
