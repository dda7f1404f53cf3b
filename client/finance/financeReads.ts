import type { DbAdapter } from "@data/adapter";
import { readMainCurrency } from "./currencies";
import { createFinanceRepository } from "./financeRepository";
import { minorToMajor } from "./money";
import { transactionFromRow } from "./model";
import { type RateTable, rateTableOf, type Totals, totals } from "./rates";

/**
 * The figures other domains read from the ledger (goals linked to income or to a category's
 * expenses). Amounts convert at each transaction's own date into the main currency and come back
 * in major units; transactions without a rate are left out, as in every ledger total.
 */
export interface FinanceReads {
  /** Income dated within the period, both ends included. */
  incomeTotal(from: string, to: string): Promise<number>;
  /** Expenses within the period in the category or any category whose parent it is. */
  expenseCategoryTotal(categoryId: string, from: string, to: string): Promise<number>;
  /**
   * The rates that converting items dated `from`…`to` needs: those dated within the range and
   * each currency's last one before it (still valid at its start). A fraction of the whole table,
   * for a view over a few months (the business summary).
   */
  ratesFor(from: string, to: string): Promise<RateTable>;
  /** All expenses dated within the period, both ends included. */
  expenseTotal(from: string, to: string): Promise<number>;
  /**
   * Income, expenses and balance of every transaction dated within the period (both ends
   * included), in minor units of the main currency, and how many were left out for want of a rate.
   */
  totalsBetween(from: string, to: string): Promise<Totals & { currency: string }>;
  /** The currency every total above is in. */
  mainCurrency(): Promise<string>;
  /** Live expense categories, for choosing one: id, name and parent. */
  expenseCategories(): Promise<{ id: string; name: string; parent_id: string | null }[]>;
}

export function createFinanceReads(
  db: DbAdapter,
  mainCurrency: () => Promise<unknown>,
): FinanceReads {
  const ledger = createFinanceRepository(db);

  // Only the rates the period needs, read in the same round trip as its transactions: reading
  // the whole table behind a fingerprint read cost a second round trip on every page load.
  async function ratesFor(from: string, to: string): Promise<RateTable> {
    const rows = await db.query<{ date: unknown; quote: unknown; rate: unknown }>(
      `SELECT date, quote, rate FROM fx_rates WHERE base = 'USD' AND date >= ? AND date <= ?
       UNION ALL
       SELECT MAX(date), quote, rate FROM fx_rates WHERE base = 'USD' AND date < ? GROUP BY quote`,
      [from, to, from],
    );
    return rateTableOf(
      rows.map((row) => ({
        date: String(row.date),
        quote: String(row.quote),
        rate: Number(row.rate),
      })),
    );
  }

  /** `params` start with the period's first and last day. */
  async function sum(
    sql: string,
    params: [string, string, ...string[]],
    kind: "income" | "expense",
  ) {
    const [rows, rates, stored] = await Promise.all([
      db.query(sql, params),
      ratesFor(params[0], params[1]),
      mainCurrency(),
    ]);
    const main = readMainCurrency(stored);
    // transactionFromRow reads the four columns a total needs and leaves the rest empty.
    const result = totals(rows.map(transactionFromRow), main, rates);
    return minorToMajor(kind === "income" ? result.income : result.expense, main);
  }

  return {
    incomeTotal: (from, to) =>
      sum(
        `SELECT kind, amount_minor, currency, date FROM fin_transactions
          WHERE deleted_at IS NULL AND kind = 'income' AND date >= ? AND date <= ?`,
        [from, to],
        "income",
      ),
    expenseTotal: (from, to) =>
      sum(
        `SELECT kind, amount_minor, currency, date FROM fin_transactions
          WHERE deleted_at IS NULL AND kind = 'expense' AND date >= ? AND date <= ?`,
        [from, to],
        "expense",
      ),
    async totalsBetween(from, to) {
      const [rows, rates, stored] = await Promise.all([
        db.query(
          `SELECT * FROM fin_transactions WHERE deleted_at IS NULL AND date >= ? AND date <= ?`,
          [from, to],
        ),
        ratesFor(from, to),
        mainCurrency(),
      ]);
      const currency = readMainCurrency(stored);
      return { ...totals(rows.map(transactionFromRow), currency, rates), currency };
    },
    mainCurrency: async () => readMainCurrency(await mainCurrency()),
    expenseCategoryTotal: (categoryId, from, to) =>
      sum(
        `SELECT kind, amount_minor, currency, date FROM fin_transactions
          WHERE deleted_at IS NULL AND kind = 'expense' AND date >= ? AND date <= ?
            AND category_id IN (SELECT id FROM fin_categories WHERE id = ? OR parent_id = ?)`,
        [from, to, categoryId, categoryId],
        "expense",
      ),
    ratesFor,
    async expenseCategories() {
      const categories = await ledger.listCategories();
      return categories
        .filter((category) => category.kind === "expense")
        .map(({ id, name, parent_id }) => ({ id, name, parent_id }));
    },
  };
}
