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

  it("computes health and money sources, keeps what it cannot compute and skips inactive goals", async () => {
    const changes = await linkedValueChanges(
      [
        linked("weight", "weight", 90),
        linked("run", "run_km", null),
        linked("swim", "swim_m", 800),
        linked("income", "income_total", 5),
        linked("cafe", "expense_category:def-cat-2", 100),
        linked("shop", "business_revenue:b1", 7),
        linked("broken", "steps", 3),
        linked("paused", "weight", 1, "paused"),
      ],
      "2025-03-01",
      "Europe/Moscow",
      { health, finance },
    );
    expect(changes).toEqual([
      { id: "weight", current_value: 84.57 },
      { id: "run", current_value: 12.35 },
      { id: "income", current_value: 1234.5 },
      { id: "broken", current_value: null },
    ]);
    // The period starts on the local day of creation (already 1 February in Moscow).
    expect(health.activityDistanceM).toHaveBeenCalledWith("run", "2025-02-01", "2025-03-31");
    expect(finance.expenseCategoryTotal).toHaveBeenCalledWith(
      "def-cat-2",
      "2025-02-01",
      "2025-03-31",
    );
  });
});
