import type { Row } from "@data/adapter";
import {
  readFlag,
  readJsonList,
  readNumber,
  readOneOf,
  readOptionalText,
  readText,
} from "@data/rows";

/** Rows of the business tables as the screens use them; amounts stay integer minor units. */

export const RECORD_KINDS = ["revenue", "cost"] as const;
export type RecordKind = (typeof RECORD_KINDS)[number];

export const DECISIONS = ["continue", "pivot", "close"] as const;
export type Decision = (typeof DECISIONS)[number];

export type BusinessStatus = "active" | "closed";

/** The cost categories every new business starts with, in this order (translated by name). */
export const DEFAULT_COST_CATEGORIES = [
  "Закупка",
  "Зарплаты",
  "Аренда",
  "Реклама",
  "Налоги",
  "Прочее",
] as const;

export interface Business {
  id: string;
  title: string;
  currency: string;
  status: BusinessStatus;
  kill_criteria: string | null;
  kill_date: string | null;
  created_at: string;
}

export interface CostCategory {
  id: string;
  business_id: string;
  name: string;
  archived: boolean;
}

export interface BusinessRecord {
  id: string;
  business_id: string;
  month: string;
  kind: RecordKind;
  amount_minor: number;
  category_id: string | null;
  comment: string | null;
  created_at: string;
}

export interface Experiment {
  id: string;
  business_id: string;
  hypothesis: string;
  experiment: string | null;
  metric: string | null;
  deadline: string | null;
  result: string | null;
  /** Null while the experiment runs. */
  decision: Decision | null;
  created_at: string;
}

export interface BusinessNote {
  id: string;
  business_id: string;
  date: string;
  text: string;
  tags: string[];
  created_at: string;
}

export function businessFromRow(row: Row): Business {
  return {
    id: readText(row.id),
    title: readText(row.title),
    currency: readText(row.currency),
    status: row.status === "closed" ? "closed" : "active",
    kill_criteria: readOptionalText(row.kill_criteria),
    kill_date: readOptionalText(row.kill_date),
    created_at: readText(row.created_at),
  };
}

export function categoryFromRow(row: Row): CostCategory {
  return {
    id: readText(row.id),
    business_id: readText(row.business_id),
    name: readText(row.name),
    archived: readFlag(row.archived),
  };
}

export function recordFromRow(row: Row): BusinessRecord {
  return {
    id: readText(row.id),
    business_id: readText(row.business_id),
    month: readText(row.month),
    kind: row.kind === "cost" ? "cost" : "revenue",
    amount_minor: readNumber(row.amount_minor),
    category_id: readOptionalText(row.category_id),
    comment: readOptionalText(row.comment),
    created_at: readText(row.created_at),
  };
}

export function experimentFromRow(row: Row): Experiment {
  const decision = (DECISIONS as readonly unknown[]).includes(row.decision)
    ? readOneOf(DECISIONS, row.decision, "continue")
    : null;
  return {
    id: readText(row.id),
    business_id: readText(row.business_id),
    hypothesis: readText(row.hypothesis),
    experiment: readOptionalText(row.experiment),
    metric: readOptionalText(row.metric),
    deadline: readOptionalText(row.deadline),
    result: readOptionalText(row.result),
    decision,
    created_at: readText(row.created_at),
  };
}

export function noteFromRow(row: Row): BusinessNote {
  return {
    id: readText(row.id),
    business_id: readText(row.owner_id),
    date: readText(row.date),
    text: readText(row.text),
    tags: readJsonList(row.tags).filter((tag): tag is string => typeof tag === "string"),
    created_at: readText(row.created_at),
  };
}
