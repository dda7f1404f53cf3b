import { describe, expect, it } from "vitest";
import {
  distanceByWeek,
  distanceChartRange,
  hasDistance,
  weightDomain,
  weightPeriodStart,
  weightSeries,
} from "./chartData";

describe("health charts", () => {
  it("averages the weighings of the 7 days ending on each one", () => {
    const points = weightSeries([
      { date: "2026-03-01", kg: 80 },
      { date: "2026-03-03", kg: 79 },
      { date: "2026-03-09", kg: 78 },
    ]);
    expect(points.map((p) => p.avg)).toEqual([80, 79.5, 78.5]);
    expect(weightDomain(points)).toEqual([77, 81]);
  });

  it("starts a weight period months × 30.4 days back", () => {
    expect(weightPeriodStart("2026-12-13", 3)).toBe("2026-09-13");
    expect(weightPeriodStart("2026-12-13", 12)).toBe("2025-12-13");
  });

  it("adds kilometres by ISO week and type over twelve weeks", () => {
    const today = "2026-12-13"; // a Sunday
    expect(distanceChartRange(today).from).toBe("2026-09-21");
    const weeks = distanceByWeek(
      [
        { date: "2026-12-07", type: "run", distance_m: 5000 },
        { date: "2026-12-13", type: "run", distance_m: 1234 },
        { date: "2026-12-10", type: "swim", distance_m: 1500 },
        { date: "2026-09-20", type: "walk", distance_m: 9000 },
        { date: "2026-12-08", type: "custom", distance_m: 3000 },
      ],
      today,
    );
    expect(weeks).toHaveLength(12);
    expect(weeks.at(-1)).toEqual({ week: "2026-12-07", run: 6.23, walk: 0, swim: 1.5 });
    expect(weeks[0]).toEqual({ week: "2026-09-21", run: 0, walk: 0, swim: 0 });
    expect(hasDistance(weeks)).toBe(true);
    expect(hasDistance(distanceByWeek([], today))).toBe(false);
  });
});
