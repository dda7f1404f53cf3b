import type { DbAdapter } from "@data/adapter";
import {
  DISTANCE_SOURCES,
  parseLinkedSource,
  type GoalPeriod,
  type HealthSource,
} from "./linkedSources";

/**
 * Reads the current value of a linked data source straight from the health tables.
 * Returns undefined for sources this build cannot compute yet, so their stored value is kept.
 */
export async function readLinkedValue(
  db: DbAdapter,
  key: string | null,
  period: GoalPeriod,
): Promise<number | null | undefined> {
  const source = parseLinkedSource(key);
  if (source === null) return null;
  if (!isHealthSource(source.kind)) return undefined;
  if (source.kind === "weight") {
    const rows = await db.query<{ kg: unknown }>(
      "SELECT kg FROM health_weight ORDER BY date DESC LIMIT 1",
    );
    const kg = rows[0]?.kg;
    return typeof kg === "number" ? kg : null;
  }
  const { type, divisor } = DISTANCE_SOURCES[source.kind];
  const rows = await db.query<{ total: unknown }>(
    `SELECT COALESCE(SUM(distance_m), 0) AS total FROM health_activity
      WHERE deleted_at IS NULL AND type = ? AND date >= ? AND date <= ?`,
    [type, period.from, period.to],
  );
  const total = rows[0]?.total;
  return (typeof total === "number" ? total : 0) / divisor;
}

function isHealthSource(kind: string): kind is HealthSource {
  return kind in DISTANCE_SOURCES || kind === "weight";
}
