import { MalformedAnswerError } from "@cloud/ai";
import { minorToMajor } from "@finance/money";
import { monthSeries } from "./figures";
import type { Business, BusinessRecord, CostCategory, Experiment } from "./model";

/**
 * What the assistant's business review sends: the six months ending with the selected one
 * that have any figures, at most 20 experiments, and the kill criterion. Amounts in major units
 * of the business currency. Null when there is nothing to review, so nothing is sent.
 */

export interface ReviewMonth {
  month: string;
  revenue: number;
  cost: number;
  profit: number;
  costs: { name: string; amount: number }[];
}

export interface BusinessReviewRequest {
  role: "business_manager";
  title: string;
  currency: string;
  months: ReviewMonth[];
  experiments: Pick<
    Experiment,
    "hypothesis" | "experiment" | "metric" | "deadline" | "result" | "decision"
  >[];
  kill_criteria: string | null;
  kill_date: string | null;
}

export const NO_CATEGORY_NAME = "No category";
const MAX_EXPERIMENTS = 20;

export function businessReviewRequest(
  business: Business,
  records: readonly BusinessRecord[],
  categories: readonly CostCategory[],
  experiments: readonly Experiment[],
  month: string,
): BusinessReviewRequest | null {
  const major = (minor: number) => minorToMajor(minor, business.currency);
  const nameOf = new Map(categories.map((category) => [category.id, category.name]));
  const months = monthSeries(records, month, 6)
    .filter((summary) => summary.revenue !== 0 || summary.cost !== 0)
    .map((summary) => ({
      month: summary.month,
      revenue: major(summary.revenue),
      cost: major(summary.cost),
      profit: major(summary.profit),
      costs: [...summary.costByCategory.entries()].map(([id, amount]) => ({
        name: id === null ? NO_CATEGORY_NAME : (nameOf.get(id) ?? NO_CATEGORY_NAME),
        amount: major(amount),
      })),
    }));
  const chosen = experiments
    .slice(0, MAX_EXPERIMENTS)
    .map(({ hypothesis, experiment, metric, deadline, result, decision }) => ({
      hypothesis,
      experiment,
      metric,
      deadline,
      result,
      decision,
    }));
  if (months.length === 0 && chosen.length === 0) return null;
  return {
    role: "business_manager",
    title: business.title,
    currency: business.currency,
    months,
    experiments: chosen,
    kill_criteria: business.kill_criteria,
    kill_date: business.kill_date,
  };
}

/** The review as the dialog shows it. */
export interface BusinessReview {
  dynamics: string;
  observations: string[];
  questions: string[];
}

const shownText = (value: unknown): string | null =>
  typeof value === "string" && value.trim() !== "" ? value.trim() : null;

const shownTexts = (value: unknown): string[] =>
  Array.isArray(value) ? value.flatMap((item) => shownText(item) ?? []) : [];

/**
 * Reads the "business_manager" result: blank or non-text entries are dropped. An answer with
 * nothing left to show is a failed answer, so the dialog offers to ask again.
 */
export function readBusinessReview(result: Record<string, unknown>): BusinessReview {
  const review = {
    dynamics: shownText(result.dynamics) ?? "",
    observations: shownTexts(result.observations),
    questions: shownTexts(result.questions),
  };
  if (review.dynamics === "" && review.observations.length === 0 && review.questions.length === 0) {
    throw new MalformedAnswerError();
  }
  return review;
}
