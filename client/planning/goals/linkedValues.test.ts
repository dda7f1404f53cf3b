import { describe, expect, it, vi } from "vitest";
import type { HealthReads } from "@health/healthReads";
import { linkedValueChanges } from "./linkedValues";
import { makeGoal } from "./testGoals";

describe("linked value changes", () => {
  const health: HealthReads = {
    latestWeightKg: async () => 84.567,
    weightOnOrBefore: async () => 84.567,
    activityDistanceM: vi.fn(async (type: string) => (type === "run" ? 12_345 : 800)),
  };
  const linked = (id: string, metric: string, current: number | null, status = "active") =>
    makeGoal({
      id,
      progress_mode: "linked",
      linked_metric: metric,
      current_value: current,
      status: status as "active",
      created_at: "2025-01-31T22:00:00.000Z",
      due_date: "2025-03-31",
    });

  const finance = {
    incomeTotal: vi.fn(async () => 1234.5),
    expenseCategoryTotal: vi.fn(async () => 99.999),
  };

  // Only "b1" exists: revenue 700.5 and profit -20 over any range.
  const business = {
    revenueTotal: vi.fn(async (id: string) => (id === "b1" ? 700.5 : null)),
    profitTotal: vi.fn(async (id: string) => (id === "b1" ? -20 : null)),
  };

  it("computes health, money and business sources and skips inactive goals", async () => {
    const changes = await linkedValueChanges(
      [
        linked("weight", "weight", 90),
        linked("run", "run_km", null),
        linked("swim", "swim_m", 800),
        linked("income", "income_total", 5),
        linked("cafe", "expense_category:def-cat-2", 100),
        linked("shop", "business_revenue:b1", 7),
        linked("shop-profit", "business_profit:b1", -20),
        linked("gone", "business_profit:b2", 5),
        linked("broken", "steps", 3),
        linked("paused", "weight", 1, "paused"),
      ],
      "2025-03-01",
      "Europe/Moscow",
      { health, finance, business },
    );
    expect(changes).toEqual([
      { id: "weight", current_value: 84.57 },
      { id: "run", current_value: 12.35 },
      { id: "income", current_value: 1234.5 },
      { id: "shop", current_value: 700.5 },
      { id: "gone", current_value: null },
      { id: "broken", current_value: null },
    ]);
    // The period starts on the local day of creation (already 1 February in Moscow).
    expect(health.activityDistanceM).toHaveBeenCalledWith("run", "2025-02-01", "2025-03-31");
    // Business records are monthly: the months the period touches, both included.
    expect(business.revenueTotal).toHaveBeenCalledWith("b1", "2025-02", "2025-03");
    expect(finance.expenseCategoryTotal).toHaveBeenCalledWith(
      "def-cat-2",
      "2025-02-01",
      "2025-03-31",
    );
  });
});
