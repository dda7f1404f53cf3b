import type { Row } from "@data/adapter";
import { assertSqlName } from "@data/sqlNames";

/**
 * Which tables and rows travel between devices. Rules are SQL conditions over a row; `prefix`
 * is "NEW." or "OLD." inside a trigger and "" in a plain statement. The conditions are fixed
 * texts of this module: nothing from outside reaches them.
 */

/** Never synchronised: the engine's own tables, the per-device rate cache, SQLite's counter. */
const EXCLUDED = new Set(["sync_rows", "sync_state", "fx_rates", "sqlite_sequence"]);

type Condition = (prefix: string) => string;

interface TableRule {
  /** Rows that inserts and updates record; null = all. */
  captured?: Condition;
  /** Rows that deletes record; null = all. */
  capturedDelete?: Condition;
  /** Rows recorded at enable or join. */
  marked?: Condition;
  /** Rows a "replace" join deletes. */
  replaced?: Condition;
  /** Columns that stay on the device: never sent, never overwritten. */
  neverSent?: readonly string[];
}

const localSetting: Condition = (p) =>
  `${p}"key" NOT LIKE 'gcal.%' AND ${p}"key" NOT LIKE 'sync.%'`;
const usedProduct: Condition = (p) =>
  `${p}"source" = 'user' OR ${p}"uses" > 0 OR ${p}"archived" = 1`;

const RULES: Readonly<Record<string, TableRule>> = {
  settings: {
    captured: localSetting,
    capturedDelete: localSetting,
    marked: localSetting,
    replaced: localSetting,
  },
  health_products: {
    captured: usedProduct,
    marked: usedProduct,
    replaced: (p) => `${p}"source" = 'user'`,
  },
  journals: { replaced: (p) => `${p}"kind" = 'custom'` },
  calendar_events: { neverSent: ["gsync_dirty", "gsync_error"] },
  calendars: { neverSent: ["sync_token", "synced_at"] },
  health_files: { neverSent: ["data"] },
};

const NO_RULE: TableRule = {};

export function ruleOf(table: string): TableRule {
  return RULES[table] ?? NO_RULE;
}

export interface SyncTable {
  name: string;
  /** Primary-key columns in key order. */
  keys: readonly string[];
  columns: readonly string[];
  hasUpdatedAt: boolean;
  /** Columns that may be sent and applied: all but the never-sent ones. */
  sent: ReadonlySet<string>;
}

export type SyncSchema = ReadonlyMap<string, SyncTable>;

/** One row per column of every table, in creation order then column order. */
export const SCHEMA_SQL = `SELECT m.name AS tbl, p.name AS col, p.pk AS pk
FROM sqlite_master AS m JOIN pragma_table_info(m.name) AS p
WHERE m.type = 'table' AND substr(m.name, 1, 7) <> 'sqlite_'
ORDER BY m.rowid, p.cid`;

/** The synchronised tables (with a primary key, not excluded), in creation order. */
export function schemaFromCatalogue(rows: readonly Row[]): SyncSchema {
  const tables = new Map<string, { columns: string[]; keys: [number, string][] }>();
  for (const row of rows) {
    const name = String(row.tbl);
    if (EXCLUDED.has(name)) continue;
    const column = assertSqlName(String(row.col));
    assertSqlName(name);
    let table = tables.get(name);
    if (!table) {
      table = { columns: [], keys: [] };
      tables.set(name, table);
    }
    table.columns.push(column);
    const position = Number(row.pk);
    if (position > 0) table.keys.push([position, column]);
  }
  const schema = new Map<string, SyncTable>();
  for (const [name, table] of tables) {
    if (table.keys.length === 0) continue;
    const neverSent = new Set(ruleOf(name).neverSent ?? []);
    schema.set(name, {
      name,
      keys: table.keys.sort((a, b) => a[0] - b[0]).map(([, column]) => column),
      columns: table.columns,
      hasUpdatedAt: table.columns.includes("updated_at"),
      sent: new Set(table.columns.filter((column) => !neverSent.has(column))),
    });
  }
  return schema;
}

export const q = (name: string) => `"${assertSqlName(name)}"`;

const TRIGGER_GENERATION = "s1";
const EVENTS = ["insert", "update", "delete"] as const;
const NOW = `strftime('%Y-%m-%dT%H:%M:%fZ', 'now')`;
export const NOT_APPLYING = `NOT EXISTS (SELECT 1 FROM sync_state WHERE k = 'applying')`;

export function triggerName(table: string, event: (typeof EVENTS)[number]): string {
  return `sync_${TRIGGER_GENERATION}_${table}_${event}`;
}

/** The three change-capture triggers of a table. */
export function triggerStatements(table: SyncTable): string[] {
  const rule = ruleOf(table.name);
  return EVENTS.map((event) => {
    const row = event === "delete" ? "OLD." : "NEW.";
    const condition = event === "delete" ? rule.capturedDelete : rule.captured;
    const when = condition ? `${NOT_APPLYING} AND (${condition(row)})` : NOT_APPLYING;
    const key = table.keys.map((column) => `${row}${q(column)}`).join(", ");
    return (
      `CREATE TRIGGER IF NOT EXISTS ${q(triggerName(table.name, event))} ` +
      `AFTER ${event.toUpperCase()} ON ${q(table.name)} WHEN ${when} BEGIN ` +
      `INSERT INTO sync_rows (tbl, pk, ts, dirty) VALUES ('${table.name}', json_array(${key}), ${NOW}, 1) ` +
      `ON CONFLICT (tbl, pk) DO UPDATE SET ts = excluded.ts, dirty = 1; END`
    );
  });
}

export function markAllStatement(table: SyncTable): string {
  const rule = ruleOf(table.name);
  const key = table.keys.map(q).join(", ");
  const ts = table.hasUpdatedAt
    ? `COALESCE("updated_at", '1970-01-01T00:00:00.000Z')`
    : `'1970-01-01T00:00:00.000Z'`;
  // The WHERE is always there: it tells the parser that ON CONFLICT belongs to the INSERT.
  const where = rule.marked ? rule.marked("") : "1";
  return (
    `INSERT INTO sync_rows (tbl, pk, ts, dirty) ` +
    `SELECT '${table.name}', json_array(${key}), ${ts}, 1 FROM ${q(table.name)} WHERE ${where} ` +
    `ON CONFLICT (tbl, pk) DO UPDATE SET dirty = 1`
  );
}

export function wipeStatement(table: SyncTable): string {
  const rule = ruleOf(table.name);
  return rule.replaced
    ? `DELETE FROM ${q(table.name)} WHERE ${rule.replaced("")}`
    : `DELETE FROM ${q(table.name)}`;
}
