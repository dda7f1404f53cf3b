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
import type { BusinessReads } from "@business/businessReads";
import type { FinanceReads } from "@finance/financeReads";
import type { HealthReads } from "@health/healthReads";
import type { Goal } from "./model";

/** The domains whose figures linked goals follow. */
export interface LinkedReads {
  health: HealthReads;
  finance: Pick<FinanceReads, "incomeTotal" | "expenseCategoryTotal">;
  business: Pick<BusinessReads, "revenueTotal" | "profitTotal">;
}

/**
 * The current value of a linked data source, null when it has none (a malformed key, a business
 * that does not exist). Undefined would keep the stored value; every source is computed today.
 */
export async function readLinkedValue(
  reads: LinkedReads,
  key: string | null,
  period: GoalPeriod,
): Promise<number | null | undefined> {
  const source = parseLinkedSource(key);
  if (source === null) return null;
  if (source.kind === "income_total") return reads.finance.incomeTotal(period.from, period.to);
  if (source.kind === "expense_category") {
    return reads.finance.expenseCategoryTotal(source.id, period.from, period.to);
  }
  if (source.kind === "business_revenue" || source.kind === "business_profit") {
    // Business figures are monthly totals: the months the period touches count whole.
    const from = period.from.slice(0, 7);
    const to = period.to.slice(0, 7);
    return source.kind === "business_revenue"
      ? reads.business.revenueTotal(source.id, from, to)
      : reads.business.profitTotal(source.id, from, to);
  }
  if (!isHealthSource(source.kind)) return undefined;
  const { health } = reads;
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
  reads: LinkedReads,
): Promise<LinkedRefresh[]> {
  const computed = new Map<string, number | null>();
  for (const goal of goals.filter(followsLinkedSource)) {
    const value = await readLinkedValue(
      reads,
      goal.linked_metric,
      goalPeriod(goal, today, timeZone),
    );
    if (value !== undefined) computed.set(goal.id, value);
  }
  return planLinkedRefresh(goals, computed);
}
