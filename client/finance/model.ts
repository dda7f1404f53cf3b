import type { Row } from "@data/adapter";
import {
  readFlag,
  readNumber,
  readOneOf,
  readOptionalNumber,
  readOptionalText,
  readText,
} from "@data/rows";
import { PERIODS, type Period } from "./recurrence";

export const KINDS = ["expense", "income"] as const;
export type Kind = (typeof KINDS)[number];

export interface Category {
  id: string;
  kind: Kind;
  parent_id: string | null;
  name: string;
  icon: string | null;
  color: string | null;
  sort: number;
  archived: boolean;
  created_at: string;
  updated_at: string;
  deleted_at: string | null;
}

export interface Account {
  id: string;
  name: string;
  currency: string;
  archived: boolean;
  sort: number;
}

export const ORIGINS = ["manual", "bot", "startup"] as const;
export type Origin = (typeof ORIGINS)[number];

export interface Transaction {
  id: string;
  kind: Kind;
  amount_minor: number;
  currency: string;
  date: string;
  category_id: string;
  account_id: string | null;
  source: string | null;
  comment: string | null;
  origin: Origin;
  origin_ref: string | null;
  created_at: string;
  updated_at: string;
  deleted_at: string | null;
}

export interface RecurringRule {
  id: string;
  kind: Kind;
  title: string;
  amount_minor: number;
  currency: string;
  category_id: string;
  account_id: string | null;
  period: Period;
  anchor_date: string;
  next_date: string;
  remind_days: number | null;
  active: boolean;
  created_at: string;
  updated_at: string;
}

export interface StatementRule {
  id: string;
  pattern: string;
  category_id: string;
  created_at: string;
}

/** The colours a category can have. */
export const CATEGORY_COLORS = [
  "#2a78d6",
  "#eb6834",
  "#1baf7a",
  "#eda100",
  "#e87ba4",
  "#008300",
  "#6250d6",
  "#e34948",
] as const;

const kindOf = (value: unknown) => readOneOf(KINDS, value, "expense");

export function categoryFromRow(row: Row): Category {
  return {
    id: readText(row.id),
    kind: kindOf(row.kind),
    parent_id: readOptionalText(row.parent_id),
    name: readText(row.name),
    icon: readOptionalText(row.icon),
    color: readOptionalText(row.color),
    sort: readNumber(row.sort),
    archived: readFlag(row.archived),
    created_at: readText(row.created_at),
    updated_at: readText(row.updated_at),
    deleted_at: readOptionalText(row.deleted_at),
  };
}

export function accountFromRow(row: Row): Account {
  return {
    id: readText(row.id),
    name: readText(row.name),
    currency: readText(row.currency),
    archived: readFlag(row.archived),
    sort: readNumber(row.sort),
  };
}

export function transactionFromRow(row: Row): Transaction {
  return {
    id: readText(row.id),
    kind: kindOf(row.kind),
    amount_minor: readNumber(row.amount_minor),
    currency: readText(row.currency),
    date: readText(row.date),
    category_id: readText(row.category_id),
    account_id: readOptionalText(row.account_id),
    source: readOptionalText(row.source),
    comment: readOptionalText(row.comment),
    origin: readOneOf(ORIGINS, row.origin, "manual"),
    origin_ref: readOptionalText(row.origin_ref),
    created_at: readText(row.created_at),
    updated_at: readText(row.updated_at),
    deleted_at: readOptionalText(row.deleted_at),
  };
}

export function recurringFromRow(row: Row): RecurringRule {
  return {
    id: readText(row.id),
    kind: kindOf(row.kind),
    title: readText(row.title),
    amount_minor: readNumber(row.amount_minor),
    currency: readText(row.currency),
    category_id: readText(row.category_id),
    account_id: readOptionalText(row.account_id),
    period: readOneOf(PERIODS, row.period, "monthly"),
    anchor_date: readText(row.anchor_date),
    next_date: readText(row.next_date),
    remind_days: readOptionalNumber(row.remind_days),
    active: readFlag(row.active),
    created_at: readText(row.created_at),
    updated_at: readText(row.updated_at),
  };
}

export function statementRuleFromRow(row: Row): StatementRule {
  return {
    id: readText(row.id),
    pattern: readText(row.pattern),
    category_id: readText(row.category_id),
    created_at: readText(row.created_at),
  };
}

/** The default categories: Russian names (translated for display by name), icons, kinds. */
export const DEFAULT_CATEGORIES: readonly { kind: Kind; name: string; icon: string }[] = [
  { kind: "expense", name: "Жильё", icon: "house" },
  { kind: "expense", name: "Продукты", icon: "shopping-cart" },
  { kind: "expense", name: "Кафе", icon: "coffee" },
  { kind: "expense", name: "Транспорт", icon: "bus" },
  { kind: "expense", name: "Связь", icon: "smartphone" },
  { kind: "expense", name: "Здоровье", icon: "heart-pulse" },
  { kind: "expense", name: "Спорт", icon: "dumbbell" },
  { kind: "expense", name: "Одежда", icon: "shirt" },
  { kind: "expense", name: "Образование", icon: "graduation-cap" },
  { kind: "expense", name: "Развлечения", icon: "party-popper" },
  { kind: "expense", name: "Подарки", icon: "gift" },
  { kind: "expense", name: "Кредиты", icon: "landmark" },
  { kind: "expense", name: "Прочее", icon: "circle-ellipsis" },
  { kind: "income", name: "Зарплата", icon: "briefcase" },
  { kind: "income", name: "Фриланс", icon: "laptop" },
  { kind: "income", name: "Бизнес", icon: "building-2" },
  { kind: "income", name: "Инвестиции", icon: "trending-up" },
  { kind: "income", name: "Подарки", icon: "gift" },
  { kind: "income", name: "Прочее", icon: "circle-ellipsis" },
];

export const MAIN_ACCOUNT_ID = "def-acc-main";
export const MAIN_ACCOUNT_NAME = "Основной";
