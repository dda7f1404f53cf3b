import type { DbAdapter } from "@data/adapter";

/**
 * The goals domain's only reads of the health tables: what the health domain will export once it
 * exists; until then the SQL lives here, behind these names, and nowhere else in goals. Habits
 * already export theirs (`@planning/habits/habitReads`).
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
