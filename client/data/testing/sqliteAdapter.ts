import initSqlJs, { type Database, type SqlValue as SqlJsValue, type Statement } from "sql.js";
import type { DbAdapter, ExecuteResult, Row, SqlValue } from "../adapter";

/**
 * The host's database commands over SQLite compiled to WebAssembly, for repository tests that
 * run real SQL. The database is built from the host's migration scripts, all of them in order.
 *
 * Kept as the host keeps them (same texts, so tests can assert on refusals):
 * - one statement per call; a text with none or with two is refused before anything runs;
 * - parameters are what JSON carries: text, numbers, null and booleans (as 1/0); lists and
 *   objects are refused;
 * - `query` only reads: the statement runs under `PRAGMA query_only` and a write is refused with
 *   the host's text (the host asks `sqlite3_stmt_readonly` before running; sql.js does not export
 *   it, and query_only refuses the same statements, only at the first step instead of before);
 * - `execute` refuses a statement that returns rows and takes back what it wrote;
 * - `batch` runs in one transaction, refuses statements that control the transaction, and rolls
 *   back everything when one statement fails;
 * - result rows are objects keyed by column label; blobs come back as hexadecimal text.
 * Not kept: the host's check that the parameter count matches the statement (too many are still
 * refused by SQLite, too few bind NULL), and SQLCipher's encryption, which repositories never see.
 */

const migrationScripts = import.meta.glob<string>("../../../host/migrations/*.sql", {
  query: "?raw",
  import: "default",
  eager: true,
});

const sqlite = initSqlJs();
const images = new Map<number, Promise<Uint8Array>>();

/** The migration scripts in the order the host applies them (by file name). */
export function migrationsInOrder(): { name: string; sql: string }[] {
  return Object.entries(migrationScripts)
    .map(([path, sql]) => ({ name: path.slice(path.lastIndexOf("/") + 1), sql }))
    .sort((a, b) => (a.name < b.name ? -1 : 1));
}

function hostError(detail: string): Error {
  return new Error(`ошибка SQLite: ${detail}`);
}

const NOT_READ_ONLY = "db_query принимает только запросы на чтение";
const UNSUPPORTED_PARAMETER = "неподдерживаемый тип параметра";

/** Applies migrations `from + 1` … `to` in one transaction and records the version, as the host does. */
function migrate(db: Database, from: number, to: number): void {
  const migrations = migrationsInOrder().slice(from, to);
  db.exec("BEGIN");
  try {
    for (const migration of migrations) {
      try {
        db.exec(migration.sql);
      } catch (failure) {
        throw new Error(`${migration.name}: ${messageOf(failure)}`);
      }
    }
    db.exec(`PRAGMA user_version = ${to}`);
    db.exec("COMMIT");
  } catch (failure) {
    db.exec("ROLLBACK");
    throw failure;
  }
}

async function migratedImage(upTo: number): Promise<Uint8Array> {
  const SQL = await sqlite;
  const db = new SQL.Database();
  try {
    migrate(db, 0, upTo);
    return db.export();
  } finally {
    db.close();
  }
}

export interface TestDatabase {
  /** The same interface as the host's adapter; this is what repositories get. */
  adapter: DbAdapter;
  /** Reads for assertions, around the adapter's rules. */
  rows<T extends Row = Row>(sql: string, params?: readonly SqlValue[]): T[];
  /** Applies the migrations not applied yet (after `upTo`), as an upgrade would. */
  upgrade(): void;
  close(): void;
}

/**
 * A fresh database with every migration applied, or the first `upTo` of them; each call gets its
 * own. The migrated image is built once per test file and copied.
 */
export async function openMigratedDatabase(options: { upTo?: number } = {}): Promise<TestDatabase> {
  const all = migrationsInOrder().length;
  const upTo = options.upTo ?? all;
  const SQL = await sqlite;
  let image = images.get(upTo);
  if (!image) {
    image = migratedImage(upTo);
    images.set(upTo, image);
  }
  const db = new SQL.Database(await image);
  db.exec("PRAGMA foreign_keys = ON");
  let version = upTo;
  return {
    adapter: createSqliteAdapter(db),
    rows: (sql, params = []) => readRows(prepareSingle(db, sql), bindable(params)),
    upgrade: () => {
      migrate(db, version, all);
      version = all;
    },
    close: () => db.close(),
  };
}

// Skips white space, comments and (when asked) semicolons, as SQLite's tokenizer would.
function skipBlank(sql: string, from: number, skipSemicolons: boolean): number {
  let pos = from;
  while (pos < sql.length) {
    const c = sql[pos]!;
    if (/\s/.test(c) || (skipSemicolons && c === ";")) pos += 1;
    else if (sql.startsWith("--", pos)) {
      const eol = sql.indexOf("\n", pos);
      pos = eol < 0 ? sql.length : eol + 1;
    } else if (sql.startsWith("/*", pos)) {
      const close = sql.indexOf("*/", pos + 2);
      pos = close < 0 ? sql.length : close + 2;
    } else break;
  }
  return pos;
}

function controlsTransaction(sql: string): boolean {
  const start = skipBlank(sql, 0, false);
  const word = /^[A-Za-z]*/.exec(sql.slice(start))?.[0].toUpperCase() ?? "";
  return ["BEGIN", "COMMIT", "END", "ROLLBACK"].includes(word);
}

interface Prepared {
  statement: Statement;
  release(): void;
}

function prepareSingle(db: Database, sql: string): Prepared {
  const statements = db.iterateStatements(sql);
  let first: IteratorResult<Statement>;
  try {
    first = statements.next();
  } catch (failure) {
    throw hostError(messageOf(failure));
  }
  if (first.done) throw hostError("текст SQL не содержит ни одной инструкции");
  const rest = statements.getRemainingSQL();
  // Frees the statement and the iterator's copy of the text; missing from the type declarations.
  const iterator = statements as unknown as { return(): void };
  const release = () => iterator.return();
  if (skipBlank(rest, 0, true) !== rest.length) {
    release();
    throw hostError("текст SQL должен содержать ровно одну инструкцию");
  }
  return { statement: first.value, release };
}

function messageOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** Parameters as they arrive at the host: through JSON, then refused unless plain values. */
function bindable(params: readonly SqlValue[] | undefined): SqlJsValue[] {
  const carried: unknown = JSON.parse(JSON.stringify(params ?? []));
  if (!Array.isArray(carried)) throw new Error(UNSUPPORTED_PARAMETER);
  return carried.map((value: unknown): SqlJsValue => {
    if (value === null || typeof value === "string" || typeof value === "number") return value;
    if (typeof value === "boolean") return value ? 1 : 0;
    throw new Error(UNSUPPORTED_PARAMETER);
  });
}

function bind(prepared: Prepared, params: SqlJsValue[]): void {
  try {
    prepared.statement.bind(params);
  } catch (failure) {
    prepared.release();
    throw hostError(messageOf(failure));
  }
}

const hex = (bytes: Uint8Array) =>
  Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");

function readRows<T extends Row>(prepared: Prepared, params: SqlJsValue[]): T[] {
  bind(prepared, params);
  const rows: T[] = [];
  try {
    while (prepared.statement.step()) {
      const row: Row = {};
      for (const [column, value] of Object.entries(prepared.statement.getAsObject())) {
        row[column] = value instanceof Uint8Array ? hex(value) : value;
      }
      rows.push(row as T);
    }
  } catch (failure) {
    throw hostError(messageOf(failure));
  } finally {
    prepared.release();
  }
  return rows;
}

function lastInsertRowid(db: Database): number {
  const value = db.exec("SELECT last_insert_rowid()")[0]?.values[0]?.[0];
  return typeof value === "number" ? value : 0;
}

const RETURNED_ROWS = "инструкция вернула строки; запросы со строками идут через db_query";

// Steps once; a statement that produces a row is refused (the caller takes its write back).
function stepWithoutRows(db: Database, prepared: Prepared): ExecuteResult {
  let returnedRow: boolean;
  try {
    returnedRow = prepared.statement.step();
  } catch (failure) {
    throw hostError(messageOf(failure));
  } finally {
    prepared.release();
  }
  if (returnedRow) throw hostError(RETURNED_ROWS);
  return { changes: db.getRowsModified(), last_id: lastInsertRowid(db) };
}

export function createSqliteAdapter(db: Database): DbAdapter {
  return {
    async query<T extends Row>(sql: string, params: readonly SqlValue[] = []) {
      const prepared = prepareSingle(db, sql);
      db.exec("PRAGMA query_only = 1");
      try {
        return readRows<T>(prepared, bindable(params));
      } catch (failure) {
        if (/readonly database/.test(messageOf(failure))) throw new Error(NOT_READ_ONLY);
        throw failure;
      } finally {
        db.exec("PRAGMA query_only = 0");
      }
    },

    async execute(sql, params = []) {
      const values = bindable(params);
      const prepared = prepareSingle(db, sql);
      bind(prepared, values);
      if (prepared.statement.getColumnNames().length === 0) return stepWithoutRows(db, prepared);
      // A writing statement that returns rows (INSERT … RETURNING) has written by its first row.
      db.exec("SAVEPOINT dovrik_execute");
      try {
        const result = stepWithoutRows(db, prepared);
        db.exec("RELEASE dovrik_execute");
        return result;
      } catch (failure) {
        db.exec("ROLLBACK TO dovrik_execute; RELEASE dovrik_execute");
        throw failure;
      }
    },

    async batch(statements) {
      const results: ExecuteResult[] = [];
      db.exec("BEGIN DEFERRED");
      try {
        for (const item of statements) {
          if (typeof item.sql !== "string") throw hostError("в пакете инструкция без текста SQL");
          const values = bindable(item.params);
          const prepared = prepareSingle(db, item.sql);
          if (controlsTransaction(item.sql)) {
            prepared.release();
            throw hostError(
              "пакет сам управляет транзакцией: BEGIN, COMMIT, END и ROLLBACK в нём недопустимы",
            );
          }
          bind(prepared, values);
          results.push(stepWithoutRows(db, prepared));
        }
        db.exec("COMMIT");
      } catch (failure) {
        try {
          db.exec("ROLLBACK");
        } catch {
          // SQLite has already rolled the transaction back.
        }
        throw failure;
      }
      return results;
    },
  };
}
