import type { DbAdapter, SqlValue, Statement } from "@data/adapter";
import {
  createTableRepository,
  type RepositoryClock,
  type TableRepository,
  systemClock,
} from "@data/tableRepository";
import type { Budget } from "./budgets";
import {
  type Account,
  accountFromRow,
  type Category,
  categoryFromRow,
  DEFAULT_CATEGORIES,
  type Kind,
  MAIN_ACCOUNT_ID,
  MAIN_ACCOUNT_NAME,
  type Transaction,
  transactionFromRow,
} from "./model";
import { RateTable } from "./rates";

/**
 * The ledger's tables: categories, accounts, transactions, the rate cache and budgets.
 *
 * Invariants kept here (the tables' checks back the first):
 * - a transaction's amount is a safe integer above zero, in minor units of its currency;
 * - a category with transactions or live children is never deleted, and transactions move only
 *   between categories of the same kind;
 * - the defaults are created once per database: a database that ever held a category (deleted
 *   ones count) gets none.
 */

/** The setting listing the rates the person entered ("date quote"), kept from fetched ones. */
const OWN_RATES_KEY = "finance.own_rates";
export const badRate = "Курс должен быть положительным числом";

export const badAmount = "Сумма — положительное целое число минимальных единиц";
export const categoryNotFound = "Статья не найдена";
export const kindsDiffer = "Статьи разного типа";

export class CategoryInUseError extends Error {
  constructor(readonly count: number) {
    super(`У статьи есть операции: ${count}`);
    this.name = "CategoryInUseError";
  }
}

export const CATEGORY_COLUMNS = [
  "kind",
  "parent_id",
  "name",
  "icon",
  "color",
  "sort",
  "archived",
] as const;
export const TRANSACTION_COLUMNS = [
  "kind",
  "amount_minor",
  "currency",
  "date",
  "category_id",
  "account_id",
  "source",
  "comment",
  "origin",
  "origin_ref",
] as const;

export interface NewTransaction {
  kind: Kind;
  amount_minor: number;
  currency: string;
  date: string;
  category_id: string;
  account_id?: string | null;
  source?: string | null;
  comment?: string | null;
  origin?: Transaction["origin"];
  origin_ref?: string | null;
}

export interface TransactionFilter {
  from?: string;
  to?: string;
  kind?: Kind;
  accountId?: string;
  categoryIds?: readonly string[];
  search?: string;
  limit?: number;
}

export interface RateInput {
  date: string;
  quote: string;
  rate: string;
}

export interface FinanceRepository {
  categories: TableRepository<Category>;
  accounts: TableRepository<Account>;
  transactions: TableRepository<Transaction>;
  ensureDefaults(currency: string, accountName?: string): Promise<boolean>;
  listCategories(includeArchived?: boolean): Promise<Category[]>;
  countTransactions(categoryId: string): Promise<number>;
  deleteCategory(id: string): Promise<void>;
  moveTransactions(from: string, to: string): Promise<number>;
  recentCategoryIds(kind: Kind, n?: number): Promise<string[]>;
  addTransaction(input: NewTransaction): Promise<Transaction>;
  /**
   * Adds the transactions in one host transaction; a row whose `origin_ref` is already taken is
   * left out. Returns how many were added.
   */
  addTransactionsOnce(inputs: readonly NewTransaction[]): Promise<number>;
  updateTransaction(id: string, patch: Partial<NewTransaction>): Promise<Transaction>;
  listTransactions(filter?: TransactionFilter): Promise<Transaction[]>;
  /** Which of the given `origin_ref` values any transaction carries, deleted ones included. */
  existingOriginRefs(refs: readonly string[]): Promise<Set<string>>;
  /** Stores fetched rates; a rate the person entered for the same day and currency stays. */
  saveRates(rates: readonly RateInput[]): Promise<void>;
  /** A rate the person entered: stored like a fetched one and marked as theirs. */
  saveOwnRate(rate: RateInput): Promise<void>;
  /** "date quote" of every rate the person entered. */
  ownRates(): Promise<Set<string>>;
  latestRateDate(): Promise<string | null>;
  fxTable(): Promise<RateTable>;
  setBudget(budget: Budget): Promise<void>;
  deleteBudget(categoryId: string, month: string): Promise<void>;
  listBudgets(month: string): Promise<Budget[]>;
}

const ORIGIN_REF_CHUNK = 2000;
/** Rows of one multi-row INSERT: 13 parameters each, far below SQLite's limit of 32,766. */
const ROWS_PER_INSERT = 200;

/** Lower case by the Russian rules, ё as е, trimmed: how comments are searched. */
export function searchText(text: string): string {
  return text.toLocaleLowerCase("ru").replace(/ё/g, "е").trim();
}

function assertAmount(value: unknown): void {
  if (typeof value !== "number" || !Number.isSafeInteger(value) || value <= 0) {
    throw new Error(badAmount);
  }
}

export function createFinanceRepository(
  db: DbAdapter,
  clock: RepositoryClock = systemClock,
): FinanceRepository {
  const categories = createTableRepository<Category>(
    db,
    {
      table: "fin_categories",
      columns: CATEGORY_COLUMNS,
      orderBy: "sort ASC",
      fromRow: categoryFromRow,
    },
    clock,
  );
  const accounts = createTableRepository<Account>(
    db,
    {
      table: "fin_accounts",
      columns: ["name", "currency", "archived", "sort"],
      orderBy: "sort ASC",
      fromRow: accountFromRow,
    },
    clock,
  );
  const transactions = createTableRepository<Transaction>(
    db,
    {
      table: "fin_transactions",
      columns: TRANSACTION_COLUMNS,
      orderBy: "date DESC",
      fromRow: transactionFromRow,
    },
    clock,
  );

  async function countOf(sql: string, params: SqlValue[]): Promise<number> {
    const rows = await db.query<{ n: unknown }>(sql, params);
    return Number(rows[0]?.n ?? 0);
  }

  const countTransactions = (categoryId: string) =>
    countOf(
      "SELECT COUNT(*) AS n FROM fin_transactions WHERE category_id = ? AND deleted_at IS NULL",
      [categoryId],
    );

  async function liveCategory(id: string): Promise<Category> {
    const category = await categories.get(id);
    if (!category) throw new Error(categoryNotFound);
    return category;
  }

  return {
    categories,
    accounts,
    transactions,

    async ensureDefaults(currency, accountName = MAIN_ACCOUNT_NAME) {
      if ((await countOf("SELECT COUNT(*) AS n FROM fin_categories", [])) > 0) return false;
      const now = clock.now();
      const statements: Statement[] = DEFAULT_CATEGORIES.map((category, index) => ({
        // OR IGNORE: a second window that got here at the same moment changes nothing.
        sql: `INSERT OR IGNORE INTO fin_categories (id, kind, parent_id, name, icon, color, sort, archived, created_at, updated_at)
              VALUES (?, ?, NULL, ?, ?, NULL, ?, 0, ?, ?)`,
        params: [`def-cat-${index}`, category.kind, category.name, category.icon, index, now, now],
      }));
      statements.push({
        sql: `INSERT OR IGNORE INTO fin_accounts (id, name, currency, archived, sort, created_at, updated_at)
              VALUES (?, ?, ?, 0, 0, ?, ?)`,
        params: [MAIN_ACCOUNT_ID, accountName, currency, now, now],
      });
      await db.batch(statements);
      return true;
    },

    async listCategories(includeArchived = false) {
      const all = await categories.list();
      return includeArchived ? all : all.filter((category) => !category.archived);
    },

    countTransactions,

    async deleteCategory(id) {
      const used = await countTransactions(id);
      if (used > 0) throw new CategoryInUseError(used);
      const children = await countOf(
        "SELECT COUNT(*) AS n FROM fin_categories WHERE parent_id = ? AND deleted_at IS NULL",
        [id],
      );
      if (children > 0) throw new CategoryInUseError(0);
      await categories.softDelete(id);
    },

    async moveTransactions(from, to) {
      const [source, target] = [await liveCategory(from), await liveCategory(to)];
      if (source.kind !== target.kind) throw new Error(kindsDiffer);
      const [moved] = await db.batch([
        {
          sql: `UPDATE fin_transactions SET category_id = ?, updated_at = ?
                 WHERE category_id = ? AND deleted_at IS NULL`,
          params: [to, clock.now(), from],
        },
        { sql: "DELETE FROM fin_budgets WHERE category_id = ?", params: [from] },
      ]);
      return moved?.changes ?? 0;
    },

    async recentCategoryIds(kind, n = 5) {
      const rows = await db.query<{ category_id: unknown }>(
        // A plain scan: through the category index every row is a random read of the table,
        // fifteen times slower on ten years of entries.
        `SELECT category_id FROM fin_transactions NOT INDEXED
          WHERE kind = ? AND deleted_at IS NULL
          GROUP BY category_id ORDER BY MAX(created_at) DESC LIMIT ?`,
        [kind, Math.trunc(n)],
      );
      return rows.map((row) => String(row.category_id));
    },

    async addTransaction(input) {
      assertAmount(input.amount_minor);
      return transactions.create({
        source: null,
        origin: "manual",
        origin_ref: null,
        ...input,
      });
    },

    async addTransactionsOnce(inputs) {
      if (inputs.length === 0) return 0;
      inputs.forEach((input) => assertAmount(input.amount_minor));
      const now = clock.now();
      const rowOf = (input: NewTransaction): SqlValue[] => [
        clock.newId(),
        input.kind,
        input.amount_minor,
        input.currency,
        input.date,
        input.category_id,
        input.account_id ?? null,
        input.source ?? null,
        input.comment ?? null,
        input.origin ?? "manual",
        input.origin_ref ?? null,
        now,
        now,
      ];
      const statements: Statement[] = [];
      // Many rows per statement: the host's work per statement, not per row, dominates a
      // statement's import.
      for (let start = 0; start < inputs.length; start += ROWS_PER_INSERT) {
        const rows = inputs.slice(start, start + ROWS_PER_INSERT).map(rowOf);
        const placeholders = rows.map((row) => `(${row.map(() => "?").join(", ")})`).join(", ");
        statements.push({
          sql: `INSERT INTO fin_transactions (id, ${TRANSACTION_COLUMNS.join(", ")}, created_at, updated_at)
                VALUES ${placeholders} ON CONFLICT DO NOTHING`,
          params: rows.flat(),
        });
      }
      const results = await db.batch(statements);
      return results.reduce((sum, result) => sum + result.changes, 0);
    },

    async updateTransaction(id, patch) {
      if ("amount_minor" in patch) assertAmount(patch.amount_minor);
      return transactions.update(id, patch);
    },

    async listTransactions(filter = {}) {
      const conditions = ["deleted_at IS NULL"];
      const params: SqlValue[] = [];
      const add = (condition: string, ...values: SqlValue[]) => {
        conditions.push(condition);
        params.push(...values);
      };
      if (filter.from) add("date >= ?", filter.from);
      if (filter.to) add("date <= ?", filter.to);
      if (filter.kind) add("kind = ?", filter.kind);
      if (filter.accountId) add("account_id = ?", filter.accountId);
      if (filter.categoryIds) {
        if (filter.categoryIds.length === 0) return [];
        add(
          `category_id IN (${filter.categoryIds.map(() => "?").join(", ")})`,
          ...filter.categoryIds,
        );
      }
      const q = searchText(filter.search ?? "");
      let sql = `SELECT * FROM fin_transactions WHERE ${conditions.join(" AND ")}
                  ORDER BY date DESC, created_at DESC`;
      if (q === "" && filter.limit !== undefined) {
        sql += " LIMIT ?";
        params.push(Math.trunc(filter.limit));
      }
      let rows = (await db.query(sql, params)).map(transactionFromRow);
      if (q !== "") {
        rows = rows.filter((row) => searchText(row.comment ?? "").includes(q));
        if (filter.limit !== undefined) rows = rows.slice(0, Math.max(0, filter.limit));
      }
      return rows;
    },

    async existingOriginRefs(refs) {
      const found = new Set<string>();
      // Chunks stay well under SQLite's limit on bound parameters.
      for (let start = 0; start < refs.length; start += ORIGIN_REF_CHUNK) {
        const chunk = refs.slice(start, start + ORIGIN_REF_CHUNK);
        const rows = await db.query<{ origin_ref: unknown }>(
          `SELECT origin_ref FROM fin_transactions
            WHERE origin_ref IN (${chunk.map(() => "?").join(", ")})`,
          [...chunk],
        );
        for (const row of rows) found.add(String(row.origin_ref));
      }
      return found;
    },

    async saveRates(rates) {
      if (rates.length === 0) return;
      await db.batch(
        rates.map((rate) => ({
          sql: `INSERT INTO fx_rates (date, base, quote, rate) VALUES (?, 'USD', ?, ?)
                ON CONFLICT (date, base, quote) DO UPDATE SET rate = excluded.rate
                 WHERE NOT EXISTS (SELECT 1 FROM settings, json_each(settings.value)
                                    WHERE settings.key = '${OWN_RATES_KEY}'
                                      AND json_each.value = excluded.date || ' ' || excluded.quote)`,
          params: [rate.date, rate.quote, String(rate.rate)],
        })),
      );
    },

    async saveOwnRate(rate) {
      if (!(Number(rate.rate) > 0) || !Number.isFinite(Number(rate.rate))) {
        throw new Error(badRate);
      }
      const mark = `${rate.date} ${rate.quote}`;
      // The mark lives in a setting: the rate cache's columns are fixed, and the list is small.
      await db.batch([
        {
          sql: `INSERT INTO fx_rates (date, base, quote, rate) VALUES (?, 'USD', ?, ?)
                ON CONFLICT (date, base, quote) DO UPDATE SET rate = excluded.rate`,
          params: [rate.date, rate.quote, String(rate.rate)],
        },
        {
          sql: `INSERT INTO settings (key, value) VALUES ('${OWN_RATES_KEY}', json_array(?))
                ON CONFLICT (key) DO UPDATE SET value = json_insert(settings.value, '$[#]', ?)
                 WHERE NOT EXISTS (SELECT 1 FROM json_each(settings.value)
                                    WHERE json_each.value = ?)`,
          params: [mark, mark, mark],
        },
      ]);
    },

    async ownRates() {
      const rows = await db.query<{ value: unknown }>(
        `SELECT json_each.value AS value FROM settings, json_each(settings.value)
          WHERE settings.key = '${OWN_RATES_KEY}'`,
      );
      return new Set(rows.map((row) => String(row.value)));
    },

    async latestRateDate() {
      const rows = await db.query<{ date: unknown }>("SELECT MAX(date) AS date FROM fx_rates");
      const date = rows[0]?.date;
      return typeof date === "string" ? date : null;
    },

    async fxTable() {
      // One text per currency ("date=rate;…"), not a row per day: ten years of daily rates as
      // JSON objects cost the host, the bridge and the page's parser more than the table itself,
      // and they are read before the finance page's first screen. The table sorts what it gets,
      // so the order inside a text does not matter.
      const rows = await db.query<{ quote: unknown; series: unknown }>(
        `SELECT quote, group_concat(date || '=' || rate, ';') AS series
           FROM (SELECT quote, date, rate FROM fx_rates WHERE base = 'USD' ORDER BY quote, date)
          GROUP BY quote`,
      );
      const table = new RateTable();
      for (const row of rows) {
        const quote = String(row.quote);
        for (const entry of String(row.series ?? "").split(";")) {
          const at = entry.indexOf("=");
          if (at > 0) table.add(entry.slice(0, at), quote, Number(entry.slice(at + 1)));
        }
      }
      return table;
    },

    async setBudget(budget) {
      assertAmount(budget.amount_minor);
      await db.execute(
        `INSERT INTO fin_budgets (category_id, month, amount_minor, currency) VALUES (?, ?, ?, ?)
         ON CONFLICT (category_id, month) DO UPDATE
           SET amount_minor = excluded.amount_minor, currency = excluded.currency`,
        [budget.category_id, budget.month, budget.amount_minor, budget.currency],
      );
    },

    async deleteBudget(categoryId, month) {
      await db.execute("DELETE FROM fin_budgets WHERE category_id = ? AND month = ?", [
        categoryId,
        month,
      ]);
    },

    async listBudgets(month) {
      const rows = await db.query(
        "SELECT category_id, month, amount_minor, currency FROM fin_budgets WHERE month = ?",
        [month],
      );
      return rows.map((row) => ({
        category_id: String(row.category_id),
        month: String(row.month),
        amount_minor: Number(row.amount_minor),
        currency: String(row.currency),
      }));
    },
  };
}
