import { addExactly, convert, type RateTable } from "./rates";

/**
 * Monthly budgets: plan against actual per top-level expense category. The warning levels are
 * fixed (80 % and 100 %); the settings of the same name carry the same numbers and are not read.
 */

export type BudgetStateName = "ok" | "warn" | "over";

export function budgetState(
  spent: number,
  limit: number,
  warn = 80,
  over = 100,
): { pct: number; state: BudgetStateName } {
  if (limit <= 0) return { pct: 0, state: "ok" };
  const pct = (spent / limit) * 100;
  return { pct, state: pct >= over ? "over" : pct >= warn ? "warn" : "ok" };
}

export interface Budget {
  category_id: string;
  month: string;
  amount_minor: number;
  currency: string;
}

export interface BudgetCategory {
  id: string;
  kind: string;
  parent_id: string | null;
  archived: boolean;
}

export interface BudgetTransaction {
  kind: string;
  category_id: string;
  amount_minor: number;
  currency: string;
  date: string;
}

export interface BudgetRow {
  categoryId: string;
  /** In the budget's currency, or the main currency without a budget. */
  spent: number;
  budget: Budget | null;
  pct: number;
  state: BudgetStateName;
  /** Expenses left out of `spent`: no rate for their date, or beyond an exact sum. */
  uncounted: number;
}

export interface BudgetMonth {
  rows: BudgetRow[];
  plan: number;
  actual: number;
  left: number;
  /** Expenses and limits left out of Plan and Actual for want of a rate (or of an exact sum). */
  uncounted: number;
}

/** Converted at the item's own date; a missing rate counts as 0. */
function convertedOrZero(item: BudgetTransaction, to: string, rates: RateTable): number {
  return convert(item.amount_minor, item.currency, to, item.date, rates) ?? 0;
}

/** The items' sum in `to`, and how many of them it could not count. */
function convertedSum(
  items: readonly BudgetTransaction[],
  to: string,
  rates: RateTable,
): { sum: number; uncounted: number } {
  let sum = 0;
  let uncounted = 0;
  for (const item of items) {
    const value = convert(item.amount_minor, item.currency, to, item.date, rates);
    const next = value === null ? null : addExactly(sum, value);
    if (next === null) uncounted++;
    else sum = next;
  }
  return { sum, uncounted };
}

/**
 * The Budgets tab's figures for `month`: `categories` in their order, `transactions` the month's
 * non-deleted ones. Plan converts each limit at the 15th of the month; Actual sums the budgeted
 * rows' spending in the main currency.
 */
export function budgetMonth(
  month: string,
  categories: readonly BudgetCategory[],
  transactions: readonly BudgetTransaction[],
  budgets: readonly Budget[],
  main: string,
  rates: RateTable,
): BudgetMonth {
  const tops = categories.filter((c) => c.kind === "expense" && !c.archived && !c.parent_id);
  const topOf = new Map<string, string>();
  for (const category of categories) topOf.set(category.id, category.parent_id ?? category.id);
  const expenses = transactions.filter((tx) => tx.kind === "expense" && tx.date.startsWith(month));
  const budgetOf = new Map(budgets.filter((b) => b.month === month).map((b) => [b.category_id, b]));
  let plan = 0;
  let actual = 0;
  let uncounted = 0;
  const rows = tops.map((category): BudgetRow => {
    const budget = budgetOf.get(category.id) ?? null;
    const mine = expenses.filter((tx) => topOf.get(tx.category_id) === category.id);
    const currency = budget?.currency ?? main;
    const spent = convertedSum(mine, currency, rates);
    if (budget) {
      const limit = convert(budget.amount_minor, budget.currency, main, `${month}-15`, rates);
      const nextPlan = limit === null ? null : addExactly(plan, limit);
      if (nextPlan === null) uncounted++;
      else plan = nextPlan;
      const inMain = convertedSum(mine, main, rates);
      const nextActual = addExactly(actual, inMain.sum);
      uncounted += inMain.uncounted;
      if (nextActual === null) uncounted += mine.length - inMain.uncounted;
      else actual = nextActual;
    }
    const { pct, state } = budgetState(spent.sum, budget?.amount_minor ?? 0);
    return {
      categoryId: category.id,
      spent: spent.sum,
      budget,
      pct,
      state,
      uncounted: spent.uncounted,
    };
  });
  return { rows, plan, actual, left: plan - actual, uncounted };
}

/**
 * The check right after an expense is saved: the budget of exactly that category in the
 * expense's month against the month's expenses booked on exactly that category (children not
 * included). Null when there is no budget or the spending is below the warning level.
 */
export function budgetAlert(
  categoryId: string,
  date: string,
  budgets: readonly Budget[],
  transactions: readonly BudgetTransaction[],
  rates: RateTable,
): { state: "warn" | "over"; pct: number } | null {
  const month = date.slice(0, 7);
  const budget = budgets.find((b) => b.category_id === categoryId && b.month === month);
  if (!budget) return null;
  const spent = transactions
    .filter(
      (tx) =>
        tx.kind === "expense" &&
        tx.category_id === categoryId &&
        tx.date >= `${month}-01` &&
        tx.date <= `${month}-31`,
    )
    .reduce((sum, tx) => sum + convertedOrZero(tx, budget.currency, rates), 0);
  const { pct, state } = budgetState(spent, budget.amount_minor);
  return state === "ok" ? null : { state, pct: Math.round(pct) };
}

/** Last month's limits for categories that have none in `month` yet. */
export function limitsToCopy(
  month: string,
  previous: readonly Budget[],
  current: readonly Budget[],
): Budget[] {
  const taken = new Set(current.map((b) => b.category_id));
  return previous.filter((b) => !taken.has(b.category_id)).map((b) => ({ ...b, month }));
}
