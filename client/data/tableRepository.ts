import type { DbAdapter, Row, SqlValue } from "./adapter";
import { newId } from "./ids";
import { assertSqlName, parseOrderBy } from "./sqlNames";
import { toSqlParam } from "./sqlValues";
import { nowTimestamp } from "./time";

export interface TableRepositoryOptions<T> {
  table: string;
  /** Writable domain columns; `id` and the three timestamps are managed here. */
  columns: readonly string[];
  /** One column and ASC or DESC; defaults to "created_at ASC". */
  orderBy?: string;
  fromRow?: (row: Row) => T;
}

export interface ListOptions {
  /** Column → value; null selects rows where the column IS NULL. */
  where?: Readonly<Record<string, unknown>>;
  includeDeleted?: boolean;
  limit?: number;
}

export interface TableRepository<T> {
  readonly table: string;
  readonly columns: readonly string[];
  list(options?: ListOptions): Promise<T[]>;
  get(id: string): Promise<T | null>;
  create(values: Readonly<Record<string, unknown>>, id?: string): Promise<T>;
  update(id: string, patch: Readonly<Record<string, unknown>>): Promise<T>;
  softDelete(id: string): Promise<void>;
}

export interface RepositoryClock {
  newId: () => string;
  now: () => string;
}

/** The clock of the running application: new random ids, the present moment. */
export const systemClock: RepositoryClock = { newId, now: () => nowTimestamp() };

export const recordNotCreated = "Запись не создана";
export const recordNotFound = "Запись не найдена";

/** A statement ready for the adapter. */
export interface BuiltStatement {
  sql: string;
  params: SqlValue[];
}

/**
 * Builds the SELECT of `list`. Exported separately so the SQL shape can be checked without a
 * database.
 */
export function buildListStatement(
  table: string,
  whitelist: readonly string[],
  order: string,
  options: ListOptions = {},
): BuiltStatement {
  const conditions: string[] = [];
  const params: SqlValue[] = [];
  if (!options.includeDeleted) conditions.push("deleted_at IS NULL");
  for (const [key, value] of Object.entries(options.where ?? {})) {
    assertSqlName(key);
    if (key !== "id" && !whitelist.includes(key)) {
      throw new Error(`Неизвестная колонка: ${key}`);
    }
    if (value === null || value === undefined) {
      conditions.push(`${key} IS NULL`);
    } else {
      conditions.push(`${key} = ?`);
      params.push(toSqlParam(value));
    }
  }
  let sql = `SELECT * FROM ${table}`;
  if (conditions.length > 0) sql += ` WHERE ${conditions.join(" AND ")}`;
  sql += ` ORDER BY ${order}`;
  if (options.limit !== undefined) {
    sql += " LIMIT ?";
    params.push(Math.trunc(options.limit));
  }
  return { sql, params };
}

/** The whitelisted columns present as keys of `values`, in whitelist order. */
function chosenColumns(whitelist: readonly string[], values: Readonly<Record<string, unknown>>) {
  return whitelist.filter((column) => Object.prototype.hasOwnProperty.call(values, column));
}

export function buildInsertStatement(
  table: string,
  whitelist: readonly string[],
  values: Readonly<Record<string, unknown>>,
  id: string,
  timestamp: string,
): BuiltStatement {
  const columns = ["id", ...chosenColumns(whitelist, values), "created_at", "updated_at"];
  const params: SqlValue[] = [
    id,
    ...chosenColumns(whitelist, values).map((c) => toSqlParam(values[c])),
    timestamp,
    timestamp,
  ];
  const placeholders = columns.map(() => "?").join(", ");
  return { sql: `INSERT INTO ${table} (${columns.join(", ")}) VALUES (${placeholders})`, params };
}

export function buildUpdateStatement(
  table: string,
  whitelist: readonly string[],
  patch: Readonly<Record<string, unknown>>,
  id: string,
  timestamp: string,
): BuiltStatement {
  const columns = chosenColumns(whitelist, patch);
  const assignments = [...columns.map((c) => `${c} = ?`), "updated_at = ?"];
  const params: SqlValue[] = [...columns.map((c) => toSqlParam(patch[c])), timestamp, id];
  return {
    sql: `UPDATE ${table} SET ${assignments.join(", ")} WHERE id = ? AND deleted_at IS NULL`,
    params,
  };
}

const managedColumns = new Set(["id", "created_at", "updated_at", "deleted_at"]);

/**
 * The generic repository of a table with text ids, timestamps and soft deletion. Keeps no
 * state of its own, so one instance serves every screen and background loop.
 */
export function createTableRepository<T = Row>(
  db: DbAdapter,
  options: TableRepositoryOptions<T>,
  clock: RepositoryClock = systemClock,
): TableRepository<T> {
  const table = assertSqlName(options.table);
  const columns = options.columns.map(assertSqlName).filter((c) => !managedColumns.has(c));
  const order = parseOrderBy(options.orderBy ?? "created_at ASC");
  const orderSql = `${order.column} ${order.direction}`;
  const fromRow = options.fromRow ?? ((row: Row) => row as T);

  async function get(id: string): Promise<T | null> {
    const rows = await db.query(`SELECT * FROM ${table} WHERE id = ? AND deleted_at IS NULL`, [id]);
    const row = rows[0];
    return row ? fromRow(row) : null;
  }

  return {
    table,
    columns,
    async list(listOptions) {
      const statement = buildListStatement(table, columns, orderSql, listOptions);
      const rows = await db.query(statement.sql, statement.params);
      return rows.map(fromRow);
    },
    get,
    async create(values, id) {
      const rowId = id ?? clock.newId();
      const statement = buildInsertStatement(table, columns, values, rowId, clock.now());
      await db.execute(statement.sql, statement.params);
      const created = await get(rowId);
      if (created === null) throw new Error(recordNotCreated);
      return created;
    },
    async update(id, patch) {
      const statement = buildUpdateStatement(table, columns, patch, id, clock.now());
      const result = await db.execute(statement.sql, statement.params);
      if (result.changes === 0) throw new Error(recordNotFound);
      const updated = await get(id);
      if (updated === null) throw new Error(recordNotFound);
      return updated;
    },
    async softDelete(id) {
      const timestamp = clock.now();
      await db.execute(
        `UPDATE ${table} SET deleted_at = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL`,
        [timestamp, timestamp, id],
      );
    },
  };
}
