import type { DbAdapter, Row, SqlValue, Statement } from "@data/adapter";
import { assertSqlName } from "@data/sqlNames";
import type { SyncCipher } from "./syncCrypto";
import {
  markAllStatement,
  q,
  SCHEMA_SQL,
  schemaFromCatalogue,
  triggerStatements,
  wipeStatement,
  type SyncSchema,
  type SyncTable,
} from "./syncTables";

/**
 * The change-capture engine of device sync: triggers record every change of a synchronised row
 * in `sync_rows`; push sends the dirty rows as encrypted change records, pull fetches the other
 * devices' records and applies them with last-writer-wins on `ts` (ISO text, so text order is
 * time order; on a tie the local version stays).
 *
 * Invariants:
 * - The engine's own writes run with "applying" set in `sync_state`, inside the same batch that
 *   clears it, so the triggers never record them and the flag never outlives a batch.
 * - A row is marked clean only at the `ts` that was sent: a change made during a push keeps it
 *   dirty for the next run.
 * - The cursor moves only after a page was applied; a page that cannot be decrypted or read
 *   fails the run before anything of it is written, and is fetched again next time.
 */

/** One change of one row, as it travels inside a blob. */
export interface ChangeRecord {
  t: string;
  k: SqlValue[];
  r: Record<string, SqlValue> | null;
  ts: string;
}

export interface PullPage {
  items: { device_id: string; blob: string }[];
  last_seq: string;
  more: boolean;
}

/** The server's side of a run, already bound to this device's identity and key identifier. */
export interface SyncTransport {
  push(blobs: string[]): Promise<void>;
  pull(after: string): Promise<PullPage>;
}

export interface SyncCounts {
  pushed: number;
  pulled: number;
  applied: number;
  skipped: number;
}

/** A page held records that are not change records: nothing of it is written. */
export class MalformedRecordError extends Error {
  constructor(detail: string) {
    super(`A sync record is malformed: ${detail}`);
    this.name = "MalformedRecordError";
  }
}

export const PUSH_ROWS = 400;
export const CHUNK_CHARS = 300_000;
export const BLOBS_PER_PUSH = 20;
const TS_LOOKUP = 500;

const USER_DATA_TABLES = [
  "goals",
  "tasks",
  "fin_transactions",
  "health_food",
  "health_activity",
  "health_weight",
  "diary_entries",
  "calendar_events",
  "businesses",
];

const SET_APPLYING: Statement = {
  sql: "INSERT INTO sync_state (k, v) VALUES ('applying', '1') ON CONFLICT (k) DO UPDATE SET v = '1'",
};
const DEFER_FOREIGN_KEYS: Statement = { sql: "PRAGMA defer_foreign_keys = ON" };
const CLEAR_APPLYING: Statement = { sql: "DELETE FROM sync_state WHERE k = 'applying'" };
const RECORD_APPLIED =
  "INSERT INTO sync_rows (tbl, pk, ts, dirty) VALUES (?, ?, ?, 0) " +
  "ON CONFLICT (tbl, pk) DO UPDATE SET ts = excluded.ts, dirty = 0";

const identity = (table: string, keyJson: string) => `${table}|${keyJson}`;

function isScalar(value: unknown): value is SqlValue {
  return (
    value === null ||
    typeof value === "string" ||
    typeof value === "boolean" ||
    (typeof value === "number" && Number.isFinite(value))
  );
}

/** Checks one decrypted record completely before anything is written. */
function readRecord(value: unknown): ChangeRecord {
  if (value === null || typeof value !== "object" || Array.isArray(value)) {
    throw new MalformedRecordError("not an object");
  }
  const { t, k, r, ts } = value as Record<string, unknown>;
  if (typeof t !== "string" || !/^[a-z_][a-z0-9_]*$/.test(t)) {
    throw new MalformedRecordError("bad table name");
  }
  if (!Array.isArray(k) || k.length === 0 || !k.every(isScalar)) {
    throw new MalformedRecordError("bad key");
  }
  // Times of rows marked at enable come from their `updated_at`, whatever its form.
  if (typeof ts !== "string" || ts.length === 0 || ts.length > 64) {
    throw new MalformedRecordError("bad time");
  }
  if (r !== null) {
    if (typeof r !== "object" || Array.isArray(r)) throw new MalformedRecordError("bad row");
    for (const [column, field] of Object.entries(r as Record<string, unknown>)) {
      if (!/^[a-z_][a-z0-9_]*$/.test(column) || !isScalar(field)) {
        throw new MalformedRecordError("bad field");
      }
    }
  }
  return { t, k: k as SqlValue[], r: r as Record<string, SqlValue> | null, ts };
}

export function readRecords(text: string): ChangeRecord[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new MalformedRecordError("not JSON");
  }
  if (!Array.isArray(parsed)) throw new MalformedRecordError("not a list");
  return parsed.map(readRecord);
}

/** Packs record texts into chunks of at most `limit` characters (a record too big goes alone). */
export function packChunks(records: readonly string[], limit = CHUNK_CHARS): string[][] {
  const chunks: string[][] = [];
  let current: string[] = [];
  let size = 0;
  for (const record of records) {
    if (current.length > 0 && size + record.length > limit) {
      chunks.push(current);
      current = [];
      size = 0;
    }
    current.push(record);
    size += record.length;
  }
  if (current.length > 0) chunks.push(current);
  return chunks;
}

export class ChangeCapture {
  private cached: SyncSchema | null = null;

  constructor(
    private readonly db: DbAdapter,
    private readonly deviceId: string,
  ) {}

  async schema(): Promise<SyncSchema> {
    this.cached ??= schemaFromCatalogue(await this.db.query(SCHEMA_SQL));
    return this.cached;
  }

  async ensureTriggers(): Promise<void> {
    this.cached = null;
    const schema = await this.schema();
    await this.db.batch([...schema.values()].flatMap(triggerStatements).map((sql) => ({ sql })));
  }

  async state(key: string): Promise<string | null> {
    const rows = await this.db.query<{ v: string | null }>("SELECT v FROM sync_state WHERE k = ?", [
      key,
    ]);
    return rows[0]?.v ?? null;
  }

  async setState(key: string, value: string | null): Promise<void> {
    if (value === null) await this.db.execute("DELETE FROM sync_state WHERE k = ?", [key]);
    else {
      await this.db.execute(
        "INSERT INTO sync_state (k, v) VALUES (?, ?) ON CONFLICT (k) DO UPDATE SET v = excluded.v",
        [key, value],
      );
    }
  }

  async pending(): Promise<number> {
    const rows = await this.db.query<{ n: number }>(
      "SELECT count(*) AS n FROM sync_rows WHERE dirty = 1",
    );
    return Number(rows[0]?.n ?? 0);
  }

  async hasUserData(): Promise<boolean> {
    const schema = await this.schema();
    const present = USER_DATA_TABLES.filter((table) => schema.has(table));
    if (present.length === 0) return false;
    const sql = `SELECT ${present.map((table) => `EXISTS (SELECT 1 FROM ${q(table)})`).join(" OR ")} AS any_row`;
    const rows = await this.db.query<{ any_row: number }>(sql);
    return Number(rows[0]?.any_row ?? 0) === 1;
  }

  async markAllDirty(): Promise<void> {
    const schema = await this.schema();
    await this.db.batch([...schema.values()].map((table) => ({ sql: markAllStatement(table) })));
  }

  async wipeLocal(): Promise<void> {
    const schema = await this.schema();
    const tables = [...schema.values()].reverse();
    await this.db.batch([
      SET_APPLYING,
      DEFER_FOREIGN_KEYS,
      ...tables.map((table) => ({ sql: wipeStatement(table) })),
      { sql: "DELETE FROM sync_rows" },
      { sql: "DELETE FROM sync_state WHERE k IN ('applying', 'last_seq')" },
    ]);
  }

  /** Current rows of one table by key text, each without its never-sent columns. */
  private async currentRows(
    table: SyncTable,
    keys: readonly string[],
  ): Promise<Map<string, Record<string, SqlValue>>> {
    const keyExpr = `json_array(${table.keys.map(q).join(", ")}) AS sync_pk__`;
    let rows: Row[];
    const [single, ...more] = table.keys;
    if (single !== undefined && more.length === 0) {
      rows = await this.db.query(
        `SELECT ${keyExpr}, * FROM ${q(table.name)} WHERE ${q(single)} IN ` +
          `(SELECT json_extract(value, '$[0]') FROM json_each(?))`,
        [`[${keys.join(",")}]`],
      );
    } else {
      const match = table.keys.map((column) => `${q(column)} IS ?`).join(" AND ");
      const sql = `SELECT ${keyExpr}, * FROM ${q(table.name)} WHERE ${match}`;
      const found = await Promise.all(
        keys.map((key) => this.db.query(sql, JSON.parse(key) as SqlValue[])),
      );
      rows = found.flat();
    }
    const byKey = new Map<string, Record<string, SqlValue>>();
    for (const row of rows) {
      const sent: Record<string, SqlValue> = {};
      for (const [column, value] of Object.entries(row)) {
        if (table.sent.has(column)) sent[column] = value as SqlValue;
      }
      byKey.set(String(row.sync_pk__), sent);
    }
    return byKey;
  }

  async push(cipher: SyncCipher, transport: SyncTransport): Promise<number> {
    let total = 0;
    for (;;) {
      const dirty = await this.db.query<{ tbl: string; pk: string; ts: string }>(
        "SELECT tbl, pk, ts FROM sync_rows WHERE dirty = 1 ORDER BY ts, rowid LIMIT ?",
        [PUSH_ROWS],
      );
      if (dirty.length === 0) return total;
      const schema = await this.schema();
      const byTable = new Map<string, string[]>();
      for (const row of dirty) {
        const keys = byTable.get(row.tbl) ?? [];
        keys.push(row.pk);
        byTable.set(row.tbl, keys);
      }
      const current = new Map<string, Map<string, Record<string, SqlValue>>>();
      for (const [name, keys] of byTable) {
        const table = schema.get(name);
        if (table) current.set(name, await this.currentRows(table, keys));
      }
      const texts = dirty.map((row) => {
        const record: ChangeRecord = {
          t: row.tbl,
          k: JSON.parse(row.pk) as SqlValue[],
          r: current.get(row.tbl)?.get(row.pk) ?? null,
          ts: row.ts,
        };
        return JSON.stringify(record);
      });
      const blobs: string[] = [];
      for (const chunk of packChunks(texts))
        blobs.push(await cipher.encrypt(`[${chunk.join(",")}]`));
      for (let i = 0; i < blobs.length; i += BLOBS_PER_PUSH) {
        await transport.push(blobs.slice(i, i + BLOBS_PER_PUSH));
      }
      await this.db.batch(
        dirty.map((row) => ({
          sql: "UPDATE sync_rows SET dirty = 0 WHERE tbl = ? AND pk = ? AND ts = ?",
          params: [row.tbl, row.pk, row.ts],
        })),
      );
      total += dirty.length;
    }
  }

  async pull(cipher: SyncCipher, transport: SyncTransport): Promise<Omit<SyncCounts, "pushed">> {
    const counts = { pulled: 0, applied: 0, skipped: 0 };
    let cursor = (await this.state("last_seq")) ?? "0";
    for (;;) {
      const page = await transport.pull(cursor);
      const records: ChangeRecord[] = [];
      for (const item of page.items) {
        if (item.device_id === this.deviceId) continue;
        records.push(...readRecords(await cipher.decrypt(item.blob)));
      }
      counts.pulled += records.length;
      if (records.length > 0) {
        const applied = await this.apply(records);
        counts.applied += applied.applied;
        counts.skipped += applied.skipped;
      }
      cursor = page.last_seq;
      await this.setState("last_seq", cursor);
      if (!page.more || page.items.length === 0) return counts;
    }
  }

  async sync(cipher: SyncCipher, transport: SyncTransport): Promise<SyncCounts> {
    const pulled = await this.pull(cipher, transport);
    const pushed = await this.push(cipher, transport);
    return { pushed, ...pulled };
  }

  /** Local `ts` of the given identities, looked up through the key of `sync_rows`. */
  private async localTimes(records: readonly ChangeRecord[]): Promise<Map<string, string>> {
    const times = new Map<string, string>();
    const pairs = records.map((record) => [record.t, JSON.stringify(record.k)]);
    for (let i = 0; i < pairs.length; i += TS_LOOKUP) {
      const rows = await this.db.query<{ tbl: string; pk: string; ts: string }>(
        "SELECT s.tbl, s.pk, s.ts FROM json_each(?) AS j JOIN sync_rows AS s " +
          "ON s.tbl = json_extract(j.value, '$[0]') AND s.pk = json_extract(j.value, '$[1]')",
        [JSON.stringify(pairs.slice(i, i + TS_LOOKUP))],
      );
      for (const row of rows) times.set(identity(row.tbl, row.pk), row.ts);
    }
    return times;
  }

  /** Writes the records that win over the local versions; answers what was applied and skipped. */
  async apply(records: readonly ChangeRecord[]): Promise<{ applied: number; skipped: number }> {
    const schema = await this.schema();
    const latest = new Map<string, ChangeRecord>();
    for (const record of records) {
      const id = identity(record.t, JSON.stringify(record.k));
      const held = latest.get(id);
      // On equal times the later record of the list wins.
      if (held && held.ts > record.ts) continue;
      latest.delete(id);
      latest.set(id, record);
    }
    const local = await this.localTimes([...latest.values()]);
    let skipped = 0;
    const winners: { record: ChangeRecord; table: SyncTable }[] = [];
    for (const [id, record] of latest) {
      const table = schema.get(record.t);
      const localTs = local.get(id);
      if (
        !table ||
        table.keys.length !== record.k.length ||
        (localTs !== undefined && localTs >= record.ts)
      ) {
        skipped += 1;
        continue;
      }
      winners.push({ record, table });
    }
    if (winners.length === 0) return { applied: 0, skipped };
    const writes = (entries: typeof winners, replace: boolean) => [
      SET_APPLYING,
      DEFER_FOREIGN_KEYS,
      ...entries.flatMap(({ record, table }) => [
        dataStatement(table, record, replace),
        { sql: RECORD_APPLIED, params: [record.t, JSON.stringify(record.k), record.ts] },
      ]),
      CLEAR_APPLYING,
    ];
    try {
      await this.db.batch(writes(winners, false));
      return { applied: winners.length, skipped };
    } catch {
      let applied = 0;
      for (const entry of winners) {
        if (await this.tryBatch(writes([entry], false))) applied += 1;
        else if (await this.tryBatch(writes([entry], true))) applied += 1;
        else skipped += 1;
      }
      await this.db.execute(CLEAR_APPLYING.sql);
      return { applied, skipped };
    }
  }

  private async tryBatch(statements: Statement[]): Promise<boolean> {
    try {
      await this.db.batch(statements);
      return true;
    } catch {
      return false;
    }
  }
}

/** The statement that writes one record into its local table. */
function dataStatement(table: SyncTable, record: ChangeRecord, replace: boolean): Statement {
  const keyMatch = table.keys.map((column) => `${q(column)} IS ?`).join(" AND ");
  if (record.r === null) {
    return { sql: `DELETE FROM ${q(table.name)} WHERE ${keyMatch}`, params: record.k };
  }
  // The key comes from `k`, so the row lands under the identity its record names.
  const values = new Map<string, SqlValue>();
  for (const [column, value] of Object.entries(record.r)) {
    if (table.sent.has(column)) values.set(assertSqlName(column), value);
  }
  table.keys.forEach((column, i) => values.set(column, record.k[i] ?? null));
  const columns = [...values.keys()];
  const insert =
    `INSERT ${replace ? "OR REPLACE " : ""}INTO ${q(table.name)} (${columns.map(q).join(", ")}) ` +
    `VALUES (${columns.map(() => "?").join(", ")})`;
  const params = [...values.values()];
  if (replace) return { sql: insert, params };
  const updated = columns.filter((column) => !table.keys.includes(column));
  const conflict =
    updated.length === 0
      ? "ON CONFLICT DO NOTHING"
      : `ON CONFLICT (${table.keys.map(q).join(", ")}) DO UPDATE SET ` +
        updated.map((column) => `${q(column)} = excluded.${q(column)}`).join(", ");
  return { sql: `${insert} ${conflict}`, params };
}
