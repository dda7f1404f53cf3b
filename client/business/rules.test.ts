import { describe, expect, it } from "vitest";
import { rateTableOf } from "@finance/rates";
import { combinedView } from "./combined";
import { formatChange, formatMargin } from "./display";
import {
  canDecide,
  groupExperiments,
  isKillDue,
  isOverdue,
  killChanged,
  killValues,
} from "./experiments";
import {
  changePct,
  compareMonth,
  costShares,
  monthSeries,
  monthSummary,
  rangeTotals,
  type RecordFigures,
} from "./figures";
import type { Business, BusinessRecord, Experiment } from "./model";
import { MalformedAnswerError } from "@cloud/ai";
import { businessReviewRequest, readBusinessReview } from "./reviewRequest";
import { ALL_BUSINESSES, shownSelection } from "./selection";

const rec = (
  month: string,
  kind: "revenue" | "cost",
  amount_minor: number,
  category_id: string | null = null,
): RecordFigures => ({ month, kind, amount_minor, category_id });

describe("month summary", () => {
  it.each([
    ["a loss", [rec("2026-03", "revenue", 100_000), rec("2026-03", "cost", 120_000)], -20_000, -20],
    ["no revenue: no margin", [rec("2026-03", "cost", 5_000)], -5_000, null],
    ["nothing at all", [], 0, null],
    ["a third", [rec("2026-03", "revenue", 300), rec("2026-03", "cost", 200)], 100, 33.3],
    ["other months ignored", [rec("2026-02", "revenue", 9), rec("2026-04", "cost", 9)], 0, null],
  ])("%s", (_, records, profit, margin) => {
    const summary = monthSummary(records, "2026-03");
    expect([summary.profit, summary.margin]).toEqual([profit, margin]);
  });

  it("sums costs by category, uncategorised under null, and shares them largest first", () => {
    const summary = monthSummary(
      [
        rec("2026-03", "cost", 100, "rent"),
        rec("2026-03", "cost", 300, null),
        rec("2026-03", "cost", 50, "rent"),
        rec("2026-03", "revenue", 1000),
      ],
      "2026-03",
    );
    expect(costShares(summary)).toEqual([
      { categoryId: null, amount: 300, percent: 67 },
      { categoryId: "rent", amount: 150, percent: 33 },
    ]);
  });
});

describe("months and changes", () => {
  it.each([
    [-5_000, -10_000, 50], // a smaller loss is an improvement
    [-10_000, -5_000, -100],
    [150, 100, 50],
    [50, 100, -50],
    [1, 3, -66.7],
    [100, 0, null], // nothing to compare with
    [0, 0, null],
  ])("changePct(%i, %i) = %s", (current, previous, expected) => {
    expect(changePct(current, previous)).toBe(expected);
  });

  it("compares with last month and, only with records a year earlier, with that month", () => {
    const records = [
      rec("2026-03", "revenue", 200),
      rec("2026-03", "cost", 50),
      rec("2026-02", "revenue", 100),
    ];
    const withoutYear = compareMonth(records, "2026-03");
    expect(withoutYear.vsPrev).toEqual({ revenue: 100, cost: null, profit: 50 });
    expect(withoutYear.vsYear).toBeNull();

    // A cost alone twelve months earlier brings the line to all three cards.
    const withYear = compareMonth([...records, rec("2025-03", "cost", 25)], "2026-03");
    expect(withYear.vsYear).toEqual({ revenue: null, cost: 100, profit: 700 });
  });

  it("gives n months oldest first over the year end, empty months included", () => {
    const series = monthSeries(
      [rec("2026-01", "revenue", 5), rec("2025-11", "cost", 2)],
      "2026-01",
      3,
    );
    expect(series.map((s) => [s.month, s.revenue, s.cost])).toEqual([
      ["2025-11", 0, 2],
      ["2025-12", 0, 0],
      ["2026-01", 5, 0],
    ]);
  });

  it("totals a month range with both ends included", () => {
    const records = [
      rec("2025-12", "revenue", 1),
      rec("2026-01", "revenue", 10),
      rec("2026-02", "cost", 4),
      rec("2026-03", "revenue", 100),
    ];
    expect(rangeTotals(records, "2026-01", "2026-03")).toEqual({
      revenue: 110,
      cost: 4,
      profit: 106,
    });
  });
});

const business = (id: string, currency: string, over: Partial<Business> = {}): Business => ({
  id,
  title: id,
  currency,
  status: "active",
  kill_criteria: null,
  kill_date: null,
  created_at: "2026-01-01T00:00:00.000Z",
  ...over,
});

const full = (business_id: string, figures: RecordFigures, id = "r"): BusinessRecord => ({
  ...figures,
  id,
  business_id,
  comment: null,
  created_at: "2026-01-01T00:00:00.000Z",
});

describe("combined view", () => {
  // 100 RUB per USD from March 1st; no RUB rate before.
  const rates = rateTableOf([{ date: "2026-03-01", quote: "RUB", rate: 100 }]);
  const shop = business("shop", "USD");
  const cafe = business("cafe", "RUB");

  it("converts each record at the 15th of its month into the main currency", () => {
    const view = combinedView(
      [shop, cafe],
      [
        full("shop", rec("2026-03", "revenue", 10_000)), // 100 $
        full("cafe", rec("2026-03", "revenue", 500_000)), // 5 000 ₽ = 50 $
        full("cafe", rec("2026-03", "cost", 1_000_000)), // 10 000 ₽ = 100 $
      ],
      "2026-03",
      "USD",
      rates,
    );
    expect([view.summary.revenue, view.summary.cost, view.summary.profit]).toEqual([
      15_000, 10_000, 5_000,
    ]);
    expect(view.summary.margin).toBe(33.3);
    expect(view.rows.map((row) => [row.business.id, row.revenue, row.cost, row.profit])).toEqual([
      ["shop", 10_000, 0, 10_000],
      ["cafe", 5_000, 10_000, -5_000],
    ]);
    expect(view.missingRate).toBe(0);
    expect(view.series).toHaveLength(12);
  });

  it("leaves out and counts records without a rate; the main currency itself needs none", () => {
    const view = combinedView(
      [shop, cafe],
      [
        full("cafe", rec("2026-02", "revenue", 500_000)), // RUB into RUB
        full("shop", rec("2026-02", "revenue", 10_000)), // before the first RUB rate
        full("shop", rec("2020-01", "revenue", 10_000)), // outside the twelve months: not read
      ],
      "2026-03",
      "RUB",
      rates,
    );
    expect(view.missingRate).toBe(1);
    expect(view.series.map((month) => month.revenue).filter((v) => v !== 0)).toEqual([500_000]);
  });
});

const experiment = (over: Partial<Experiment>): Experiment => ({
  id: "e",
  business_id: "b",
  hypothesis: "People pay for delivery",
  experiment: null,
  metric: null,
  deadline: null,
  result: null,
  decision: null,
  created_at: "2026-01-01T00:00:00.000Z",
  ...over,
});

describe("experiment life cycle", () => {
  it("groups running before decided and keeps their order", () => {
    const list = [
      experiment({ id: "a", decision: "pivot" }),
      experiment({ id: "b" }),
      experiment({ id: "c", decision: "close" }),
      experiment({ id: "d" }),
    ];
    const groups = groupExperiments(list);
    expect(groups.running.map((e) => e.id)).toEqual(["b", "d"]);
    expect(groups.decided.map((e) => e.id)).toEqual(["a", "c"]);
  });

  it.each([
    ["deadline passed", { deadline: "2026-03-09" }, true],
    ["deadline today", { deadline: "2026-03-10" }, false],
    ["no deadline", {}, false],
    ["decided late", { deadline: "2026-03-01", decision: "continue" as const }, false],
  ])("overdue: %s", (_, over, expected) => {
    expect(isOverdue(experiment(over), "2026-03-10")).toBe(expected);
  });

  it("is decided only with a result, and only once", () => {
    expect(canDecide(experiment({}), "  ")).toBe(false);
    expect(canDecide(experiment({}), "12 orders")).toBe(true);
    expect(canDecide(experiment({ decision: "continue" }), "12 orders")).toBe(false);
  });
});

describe("kill criterion", () => {
  it.each([
    ["date passed", { kill_date: "2026-03-09" }, true],
    ["date is today", { kill_date: "2026-03-10" }, true],
    ["date ahead", { kill_date: "2026-03-11" }, false],
    ["no date", {}, false],
    ["closed business", { kill_date: "2026-03-01", status: "closed" as const }, false],
  ])("due: %s", (_, over, expected) => {
    expect(isKillDue(business("b", "USD", over), "2026-03-10")).toBe(expected);
  });

  it("stores trimmed text or null and offers Save only for a real change", () => {
    expect(killValues("  10 customers ", "")).toEqual({
      kill_criteria: "10 customers",
      kill_date: null,
    });
    const stored = business("b", "USD", { kill_criteria: "10 customers", kill_date: "2026-06-01" });
    expect(killChanged(stored, "10 customers ", "2026-06-01")).toBe(false);
    expect(killChanged(stored, "10 customers", "")).toBe(true);
    expect(killChanged(business("b", "USD"), " ", "")).toBe(false);
  });
});

describe("business review request", () => {
  const shop = business("shop", "USD", { kill_criteria: "10 customers", kill_date: "2026-06-01" });

  it("sends the months with figures in major units, named costs and the kill criterion", () => {
    const request = businessReviewRequest(
      shop,
      [
        full("shop", rec("2026-03", "revenue", 12_345)),
        full("shop", rec("2026-03", "cost", 2_000, "ads")),
        full("shop", rec("2026-03", "cost", 500, null)),
        full("shop", rec("2025-09", "revenue", 100)), // six months back is out
      ],
      [{ id: "ads", business_id: "shop", name: "Реклама", archived: false }],
      [],
      "2026-03",
    );
    expect(request).toEqual({
      role: "business_manager",
      title: "shop",
      currency: "USD",
      months: [
        {
          month: "2026-03",
          revenue: 123.45,
          cost: 25,
          profit: 98.45,
          costs: [
            { name: "Реклама", amount: 20 },
            { name: "No category", amount: 5 },
          ],
        },
      ],
      experiments: [],
      kill_criteria: "10 customers",
      kill_date: "2026-06-01",
    });
  });

  it("sends nothing without months or experiments, and at most 20 experiments", () => {
    expect(businessReviewRequest(shop, [], [], [], "2026-03")).toBeNull();
    const many = Array.from({ length: 25 }, (_, i) => experiment({ id: String(i) }));
    expect(businessReviewRequest(shop, [], [], many, "2026-03")?.experiments).toHaveLength(20);
  });

  it("reads the answer's texts and drops blank or non-text entries", () => {
    expect(
      readBusinessReview({
        dynamics: " Revenue grows ",
        observations: ["Ads cost a third", "", 7, null],
        questions: "not a list",
      }),
    ).toEqual({ dynamics: "Revenue grows", observations: ["Ads cost a third"], questions: [] });
  });

  it("treats an answer with nothing to show as failed", () => {
    expect(() => readBusinessReview({ dynamics: " ", observations: [""], extra: 1 })).toThrow(
      MalformedAnswerError,
    );
  });
});

describe("shown texts and selection", () => {
  it.each([
    [null, "—"],
    [50, "+50 %"],
    [-66.7, "-66,7 %"],
    [0, "0 %"],
  ])("change %s shows as %s", (value, text) => {
    expect(formatChange(value)).toBe(text);
  });

  it.each([
    [null, "—"],
    [-20, "-20,0 %"],
  ])("margin %s shows as %s", (value, text) => {
    expect(formatMargin(value)).toBe(text);
  });

  it.each([
    ["b", ["a", "b"], "b"],
    [ALL_BUSINESSES, ["a", "b"], ALL_BUSINESSES],
    [ALL_BUSINESSES, ["a"], "a"], // "all" needs more than one
    ["gone", ["a", "b"], "a"], // a deleted selection falls back to the first
    [null, ["a", "b"], "a"],
    [null, [], null],
  ])("selection %s among %j shows %s", (chosen, ids, shown) => {
    expect(
      shownSelection(
        chosen,
        ids.map((id) => ({ id })),
      ),
    ).toBe(shown);
  });
});
