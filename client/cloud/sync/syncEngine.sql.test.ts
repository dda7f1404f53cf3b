import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import {
  ChangeCapture,
  MalformedRecordError,
  packChunks,
  type ChangeRecord,
  type SyncTransport,
} from "./changeCapture";
import { BlobDecryptError, createSyncCipher, newSyncKey, type SyncCipher } from "./syncCrypto";
import { createSyncTransport } from "./syncServer";
import { MemorySyncServer } from "./testing/memorySyncServer";

// Two databases built from the host's migrations keep in step through an in-memory server.

const KEY = newSyncKey();
const T = "2026-01-31T09:05:00.123Z";

interface Device {
  db: TestDatabase;
  capture: ChangeCapture;
  transport: SyncTransport;
}

let server: MemorySyncServer;
let cipher: SyncCipher;
let a: Device;
let b: Device;

async function device(id: string): Promise<Device> {
  const db = await openMigratedDatabase();
  const capture = new ChangeCapture(db.adapter, id);
  await capture.ensureTriggers();
  return { db, capture, transport: createSyncTransport(server, id, KEY.keyId) };
}

beforeEach(async () => {
  server = new MemorySyncServer(3);
  server.key = { wrapped: "w", salt: "s", iterations: 1, key_id: KEY.keyId };
  cipher = await createSyncCipher(KEY.key);
  a = await device("device-a");
  b = await device("device-b");
});
afterEach(() => {
  a.db.close();
  b.db.close();
});

const sync = (d: Device) => d.capture.sync(cipher, d.transport);
const exec = (d: Device, sql: string, params: (string | number | null)[] = []) =>
  d.db.adapter.execute(sql, params);
const addGoal = (d: Device, id: string, title = `goal ${id}`) =>
  exec(
    d,
    "INSERT INTO goals (id, level, title, area, created_at, updated_at) VALUES (?, 'year', ?, 'health', ?, ?)",
    [id, title, T, T],
  );
const setTs = (d: Device, tbl: string, pk: string, ts: string) =>
  exec(d, "UPDATE sync_rows SET ts = ? WHERE tbl = ? AND pk = ?", [ts, tbl, pk]);
const title = (d: Device, id: string) =>
  d.db.rows<{ title: string }>("SELECT title FROM goals WHERE id = ?", [id])[0]?.title;

/** Every synchronised table as rows, without the columns that stay on a device. */
async function dump(d: Device): Promise<Record<string, unknown[]>> {
  const out: Record<string, unknown[]> = {};
  for (const table of (await d.capture.schema()).values()) {
    const local =
      table.name === "settings" ? "WHERE key NOT LIKE 'gcal.%' AND key NOT LIKE 'sync.%'" : "";
    const rows = d.db.rows(
      `SELECT * FROM "${table.name}" ${local} ORDER BY ${table.keys.join(", ")}`,
    );
    out[table.name] = rows.map((row) =>
      Object.fromEntries(Object.entries(row).filter(([column]) => table.sent.has(column))),
    );
  }
  return out;
}

async function blobRecords(): Promise<ChangeRecord[]> {
  const texts = await Promise.all(server.items.map((item) => cipher.decrypt(item.blob)));
  return texts.flatMap((text) => JSON.parse(text) as ChangeRecord[]);
}

describe("two devices", () => {
  it("converge with edits both ways, deletions of parents with children, and per-device columns kept", async () => {
    await addGoal(a, "g1");
    await exec(
      a,
      "INSERT INTO tasks (id, title, goal_id, created_at, updated_at) VALUES ('t1', 'child', 'g1', ?, ?)",
      [T, T],
    );
    await exec(
      a,
      "INSERT INTO calendars (id, name, sync_token, created_at, updated_at) VALUES ('c1', 'cal', 'token-a', ?, ?)",
      [T, T],
    );
    await exec(
      a,
      "INSERT INTO calendar_events (id, calendar_id, title, start_date, gsync_dirty, gsync_error, created_at, updated_at) VALUES ('e1', 'c1', 'ev', '2026-02-01', 1, 'boom', ?, ?)",
      [T, T],
    );
    await exec(
      a,
      "INSERT INTO health_files (id, owner, date, name, mime, size, data, created_at, updated_at) VALUES ('f1', 'lab', '2026-01-01', 'x.pdf', 'application/pdf', 3, 'QUJD', ?, ?)",
      [T, T],
    );
    await exec(
      a,
      "INSERT INTO settings (key, value) VALUES ('gcal.connected', 'true'), ('goals.view', '\"tree\"')",
    );
    expect((await sync(a)).pushed).toBeGreaterThan(0);
    const sent = JSON.stringify(await blobRecords());
    for (const secret of ["gsync_dirty", "gsync_error", "sync_token", '"data"', "QUJD", "gcal."]) {
      expect(sent).not.toContain(secret);
    }

    const pulled = await sync(b);
    expect(pulled.applied).toBe(pulled.pulled);
    expect(await dump(b)).toEqual(await dump(a));
    expect(b.db.rows("SELECT data FROM health_files")).toEqual([{ data: null }]);
    expect(b.db.rows("SELECT gsync_dirty FROM calendar_events")).toEqual([{ gsync_dirty: 0 }]);
    expect(b.db.rows("SELECT key FROM settings WHERE key LIKE 'gcal.%'")).toEqual([]);
    // The pull wrote nothing that B would send back.
    expect(await b.capture.pending()).toBe(0);

    await exec(b, "UPDATE calendar_events SET title = 'from b', gsync_error = 'b' WHERE id = 'e1'");
    await exec(b, "DELETE FROM tasks WHERE id = 't1'");
    await exec(b, "DELETE FROM goals WHERE id = 'g1'");
    await sync(b);
    await sync(a);
    expect(a.db.rows("SELECT title, gsync_dirty, gsync_error FROM calendar_events")).toEqual([
      { title: "from b", gsync_dirty: 1, gsync_error: "boom" },
    ]);
    expect(a.db.rows("SELECT data FROM health_files")).toEqual([{ data: "QUJD" }]);
    expect(await dump(a)).toEqual(await dump(b));
    expect(a.db.rows("SELECT id FROM goals")).toEqual([]);
  });

  it("apply a parent and its child that arrive child first", async () => {
    await addGoal(a, "g1");
    await exec(
      a,
      "INSERT INTO tasks (id, title, goal_id, created_at, updated_at) VALUES ('t1', 'child', 'g1', ?, ?)",
      [T, T],
    );
    await setTs(a, "goals", '["g1"]', "2026-01-02T00:00:00.000Z");
    await setTs(a, "tasks", '["t1"]', "2026-01-01T00:00:00.000Z");
    await sync(a);
    expect((await blobRecords()).map((r) => r.t)).toEqual(["tasks", "goals"]);
    const counts = await sync(b);
    expect(counts).toMatchObject({ applied: 2, skipped: 0 });
  });

  it.each([
    ["B later by a millisecond", "2026-03-01T10:00:00.000Z", "2026-03-01T10:00:00.001Z", "from b"],
    ["A later by a millisecond", "2026-03-01T10:00:00.001Z", "2026-03-01T10:00:00.000Z", "from a"],
  ])("last writer wins on the change time: %s", async (_name, tsA, tsB, winner) => {
    await addGoal(a, "g1");
    await sync(a);
    await sync(b);
    await exec(a, "UPDATE goals SET title = 'from a' WHERE id = 'g1'");
    await setTs(a, "goals", '["g1"]', tsA);
    await exec(b, "UPDATE goals SET title = 'from b' WHERE id = 'g1'");
    await setTs(b, "goals", '["g1"]', tsB);
    await sync(a);
    await sync(b);
    await sync(a);
    expect([title(a, "g1"), title(b, "g1")]).toEqual([winner, winner]);
  });

  it("keep the local version when an incoming record has the same time", async () => {
    await addGoal(a, "g1", "from a");
    await addGoal(b, "g1", "from b");
    await setTs(a, "goals", '["g1"]', T);
    await setTs(b, "goals", '["g1"]', T);
    await sync(a);
    const counts = await sync(b);
    expect(counts.skipped).toBe(1);
    expect(title(b, "g1")).toBe("from b");
  });
});

describe("apply", () => {
  const record = (title: string, ts: string, level = "year"): ChangeRecord => ({
    t: "goals",
    k: ["g1"],
    r: { id: "g1", level, title, area: "health", created_at: T, updated_at: T },
    ts,
  });

  it("takes the latest of several records of one row, the later one on equal times", async () => {
    const t1 = "2026-03-01T10:00:00.000Z";
    const t2 = "2026-03-01T10:00:00.001Z";
    expect(await b.capture.apply([record("x", t2), record("y", t1)])).toEqual({
      applied: 1,
      skipped: 0,
    });
    expect(title(b, "g1")).toBe("x");
    const t3 = "2026-03-01T10:00:00.002Z";
    await b.capture.apply([record("first", t3), record("second", t3)]);
    expect(title(b, "g1")).toBe("second");
  });

  it("falls back to one record at a time and skips what cannot be written", async () => {
    const bad: ChangeRecord = { ...record("bad", T, "century"), k: ["g2"] };
    const unknown: ChangeRecord = { t: "no_such_table", k: ["x"], r: null, ts: T };
    const good = record("good", T);
    expect(await b.capture.apply([bad, good, unknown])).toEqual({ applied: 1, skipped: 2 });
    expect(b.db.rows("SELECT id, title FROM goals")).toEqual([{ id: "g1", title: "good" }]);
    expect(b.db.rows("SELECT k FROM sync_state")).toEqual([]);
    expect(b.db.rows("SELECT tbl, pk, dirty FROM sync_rows")).toEqual([
      { tbl: "goals", pk: '["g1"]', dirty: 0 },
    ]);
  });
});

describe("failures", () => {
  it("a blob that does not decrypt fails the run, applies nothing of its page and keeps the cursor", async () => {
    await addGoal(a, "g1");
    await sync(a);
    const other = await createSyncCipher(newSyncKey().key);
    server.items.push({
      seq: server.items.length + 1,
      device_id: "device-c",
      blob: await other.encrypt("[]"),
    });
    await b.capture.setState("last_seq", "0");
    await expect(sync(b)).rejects.toBeInstanceOf(BlobDecryptError);
    expect(await b.capture.state("last_seq")).toBe("0");
    expect(b.db.rows("SELECT id FROM goals")).toEqual([]);
  });

  it.each([
    ["not JSON", "{"],
    ["not a list", "{}"],
    ["a record without a time", JSON.stringify([{ t: "goals", k: ["g9"], r: null }])],
    ["a nested field", JSON.stringify([{ t: "goals", k: ["g9"], r: { id: { x: 1 } }, ts: T }])],
    ["a bad table name", JSON.stringify([{ t: "goals; DROP", k: ["g9"], r: null, ts: T }])],
  ])("a malformed record (%s) never half-applies its page", async (_name, text) => {
    await addGoal(a, "g1");
    await sync(a);
    server.items.push({
      seq: server.items.length + 1,
      device_id: "device-c",
      blob: await cipher.encrypt(text),
    });
    await expect(sync(b)).rejects.toBeInstanceOf(MalformedRecordError);
    expect(b.db.rows("SELECT id FROM goals")).toEqual([]);
    expect(await b.capture.state("last_seq")).toBeNull();
  });

  it("an interrupted push leaves the rows dirty, and a change during a push stays dirty", async () => {
    for (let i = 0; i < 450; i += 1) await addGoal(a, `g${String(i).padStart(3, "0")}`);
    server.failNext = { prefix: "POST /sync/push", failure: new Error("network down") };
    await expect(sync(a)).rejects.toThrow("network down");
    expect(await a.capture.pending()).toBe(450);

    let edited = false;
    const editing: SyncTransport = {
      pull: (after) => a.transport.pull(after),
      async push(blobs) {
        if (!edited) {
          edited = true;
          await exec(a, "UPDATE goals SET title = 'during push' WHERE id = 'g000'");
          await setTs(a, "goals", '["g000"]', "2099-01-01T00:00:00.000Z");
        }
        await a.transport.push(blobs);
      },
    };
    expect(await a.capture.push(cipher, editing)).toBe(451);
    // The refused one, then one per 400 rows read.
    expect(server.requests.filter((r) => r.startsWith("POST /sync/push")).length).toBe(3);
    expect(await a.capture.pending()).toBe(0);
    await sync(b);
    expect(title(b, "g000")).toBe("during push");
    expect(b.db.rows("SELECT count(*) AS n FROM goals")).toEqual([{ n: 450 }]);
  });
});

it("packs records into chunks by length, a record too long for any chunk alone", () => {
  const r = (n: number) => "x".repeat(n);
  expect(
    packChunks([r(4), r(4), r(3), r(20), r(1)], 10).map((c) => c.map((s) => s.length)),
  ).toEqual([[4, 4], [3], [20], [1]]);
});
