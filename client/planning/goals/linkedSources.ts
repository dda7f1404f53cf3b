import { localDayOf } from "@data/days";
import type { Goal } from "./model";
import { roundHalfUp } from "@data/numbers";

/** Data sources that read the health tables directly. */
export const HEALTH_SOURCES = ["weight", "run_km", "walk_km", "swim_m"] as const;
export type HealthSource = (typeof HEALTH_SOURCES)[number];

/** Money sources (converted by finance) and business sources (in the business currency). */
const PLAIN_MONEY_SOURCES = ["income_total"] as const;
const SUFFIXED_SOURCES = ["expense_category", "business_revenue", "business_profit"] as const;

export type LinkedSource =
  | { kind: HealthSource }
  | { kind: (typeof PLAIN_MONEY_SOURCES)[number] }
  | { kind: (typeof SUFFIXED_SOURCES)[number]; id: string };

/** Reads a stored `linked_metric`; malformed keys (a suffix where none belongs, or none where one must be) give null. */
export function parseLinkedSource(key: string | null): LinkedSource | null {
  if (!key) return null;
  const colon = key.indexOf(":");
  if (colon < 0) {
    if ((HEALTH_SOURCES as readonly string[]).includes(key)) return { kind: key as HealthSource };
    if ((PLAIN_MONEY_SOURCES as readonly string[]).includes(key)) return { kind: "income_total" };
    return null;
  }
  const kind = key.slice(0, colon);
  const id = key.slice(colon + 1);
  if (id === "") return null;
  for (const suffixed of SUFFIXED_SOURCES) if (suffixed === kind) return { kind: suffixed, id };
  return null;
}

/**
 * The fixed sources the goal form offers; it adds two per business (revenue and profit). A
 * category's expenses are computed when stored but not offered.
 */
export const OFFERED_SOURCES: readonly string[] = [...HEALTH_SOURCES, "income_total"];

export interface GoalPeriod {
  from: string;
  to: string;
}

/** From the local day the goal was created to its due date, or to today without one; both ends included. */
export function goalPeriod(
  goal: Pick<Goal, "created_at" | "due_date">,
  today: string,
  timeZone: string,
): GoalPeriod {
  return { from: localDayOf(goal.created_at, timeZone), to: goal.due_date ?? today };
}

/** Activity type and divisor behind each distance source. */
export const DISTANCE_SOURCES: Record<
  Exclude<HealthSource, "weight">,
  { type: "run" | "walk" | "swim"; divisor: number }
> = {
  run_km: { type: "run", divisor: 1000 },
  walk_km: { type: "walk", divisor: 1000 },
  swim_m: { type: "swim", divisor: 1 },
};

/** Linked values are stored with two decimals; a missing value stays null. */
export function storedLinkedValue(value: number | null): number | null {
  return value === null || !Number.isFinite(value) ? null : roundHalfUp(value, 2);
}

export interface LinkedRefresh {
  id: string;
  current_value: number | null;
}

/** Goals whose freshly computed value differs from the stored one (null equals only null). */
export function planLinkedRefresh(
  goals: readonly Pick<Goal, "id" | "current_value">[],
  computed: ReadonlyMap<string, number | null>,
): LinkedRefresh[] {
  const changes: LinkedRefresh[] = [];
  for (const goal of goals) {
    if (!computed.has(goal.id)) continue;
    const next = storedLinkedValue(computed.get(goal.id) ?? null);
    if (next !== goal.current_value) changes.push({ id: goal.id, current_value: next });
  }
  return changes;
}

/** Only active goals in linked mode follow their data source. */
export function followsLinkedSource(goal: Pick<Goal, "progress_mode" | "status">): boolean {
  return goal.progress_mode === "linked" && goal.status === "active";
}
