import {
  DISTANCE_SOURCES,
  followsLinkedSource,
  goalPeriod,
  type GoalPeriod,
  type HealthSource,
  type LinkedRefresh,
  parseLinkedSource,
  planLinkedRefresh,
} from "./linkedSources";
import type { HealthReads } from "@health/healthReads";
import type { Goal } from "./model";

/**
 * The current value of a linked data source. Undefined for sources this build cannot compute
 * yet (money and business figures), so their stored value is kept.
 */
export async function readLinkedValue(
  health: HealthReads,
  key: string | null,
  period: GoalPeriod,
): Promise<number | null | undefined> {
  const source = parseLinkedSource(key);
  if (source === null) return null;
  if (!isHealthSource(source.kind)) return undefined;
  if (source.kind === "weight") return health.latestWeightKg();
  const { type, divisor } = DISTANCE_SOURCES[source.kind];
  return (await health.activityDistanceM(type, period.from, period.to)) / divisor;
}

function isHealthSource(kind: string): kind is HealthSource {
  return kind in DISTANCE_SOURCES || kind === "weight";
}

/**
 * The `current_value` changes that bring active linked goals up to date; reads only, one goal
 * at a time. Empty when every stored value is current.
 */
export async function linkedValueChanges(
  goals: readonly Goal[],
  today: string,
  timeZone: string,
  health: HealthReads,
): Promise<LinkedRefresh[]> {
  const computed = new Map<string, number | null>();
  for (const goal of goals.filter(followsLinkedSource)) {
    const value = await readLinkedValue(
      health,
      goal.linked_metric,
      goalPeriod(goal, today, timeZone),
    );
    if (value !== undefined) computed.set(goal.id, value);
  }
  return planLinkedRefresh(goals, computed);
}
