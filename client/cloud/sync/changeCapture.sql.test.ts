import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { ChangeCapture } from "./changeCapture";

// Change capture against a database built from the host's migrations.

let db: TestDatabase;
let capture: ChangeCapture;

beforeEach(async () => {
  db = await openMigratedDatabase();
  capture = new ChangeCapture(db.adapter, "device-a");
});
afterEach(() => db.close());

const T = "2026-01-31T09:05:00.123Z";
const dirtyRows = () =>
  db.rows<{ tbl: string; pk: string }>(
    "SELECT tbl, pk FROM sync_rows WHERE dirty = 1 ORDER BY tbl, pk",
  );
const addGoal = (id: string) =>
  db.adapter.execute(
    "INSERT INTO goals (id, level, title, area, created_at, updated_at) VALUES (?, 'year', ?, 'health', ?, ?)",
    [id, `goal ${id}`, T, T],
  );
const addProduct = (id: string, source: string) =>
  db.adapter.execute(
    "INSERT INTO health_products (id, source, name, name_search, kcal_100, created_at, updated_at) VALUES (?, ?, ?, ?, 100, ?, ?)",
    [id, source, id, id, T, T],
  );

describe("schema discovery", () => {
  it("keeps tables with a key, in creation order, without the engine's and per-device tables", async () => {
    const schema = await capture.schema();
    const names = [...schema.keys()];
    expect(names[0]).toBe("settings");
    for (const skipped of [
      "sync_rows",
      "sync_state",
      "fx_rates",
      "sqlite_sequence",
      "health_dish_items",
    ]) {
      expect(names).not.toContain(skipped);
    }
    expect(schema.get("habit_checks")?.keys).toEqual(["habit_id", "date"]);
    expect(schema.get("goals")?.hasUpdatedAt).toBe(true);
    expect(schema.get("calendar_events")?.sent.has("gsync_dirty")).toBe(false);
    expect(schema.get("health_files")?.sent.has("data")).toBe(false);
  });

  it("aborts on a name the identifier guard refuses", async () => {
    await db.adapter.execute('CREATE TABLE "Bad-Name" (id TEXT PRIMARY KEY)');
    await expect(capture.schema()).rejects.toThrow(/Bad-Name/);
  });

  it("takes up tables added later once the triggers are made again", async () => {
    await capture.ensureTriggers();
    await db.adapter.execute("CREATE TABLE later_things (id TEXT PRIMARY KEY, note TEXT)");
    await capture.ensureTriggers();
    await db.adapter.execute("INSERT INTO later_things VALUES ('x', 'n')");
    expect(dirtyRows()).toEqual([{ tbl: "later_things", pk: '["x"]' }]);
  });
});

describe("triggers", () => {
  beforeEach(() => capture.ensureTriggers());

  it("record inserts, updates and deletes with a time in ISO form; a second call changes nothing", async () => {
    await capture.ensureTriggers();
    await addGoal("g1");
    await db.adapter.execute("UPDATE goals SET title = 'x' WHERE id = 'g1'");
    await db.adapter.execute(
      "INSERT INTO habits (id, title, created_at, updated_at) VALUES ('h1', 'run', ?, ?)",
      [T, T],
    );
    await db.adapter.execute(
      "INSERT INTO habit_checks (habit_id, date, done, updated_at) VALUES ('h1', '2026-01-02', 1, ?)",
      [T],
    );
    const rows = db.rows<{ tbl: string; pk: string; ts: string; dirty: number }>(
      "SELECT * FROM sync_rows ORDER BY tbl",
    );
    expect(rows.map((r) => [r.tbl, r.pk, r.dirty])).toEqual([
      ["goals", '["g1"]', 1],
      ["habit_checks", '["h1","2026-01-02"]', 1],
      ["habits", '["h1"]', 1],
    ]);
    expect(rows[0]!.ts).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    await db.adapter.execute("UPDATE sync_rows SET dirty = 0");
    await db.adapter.execute("DELETE FROM goals WHERE id = 'g1'");
    expect(dirtyRows()).toEqual([{ tbl: "goals", pk: '["g1"]' }]);
  });

  it.each([
    ["a gcal. setting", "gcal.connected", false],
    ["a sync. setting", "sync.anything", false],
    ["an ordinary setting", "goals.view", true],
  ])("settings: %s", async (_name, key, recorded) => {
    await db.adapter.execute("INSERT INTO settings (key, value) VALUES (?, 'true')", [key]);
    await db.adapter.execute("DELETE FROM settings WHERE key = ?", [key]);
    expect(dirtyRows().length).toBe(recorded ? 1 : 0);
  });

  it("products: built-in ones once used, user ones always, every deletion", async () => {
    await addProduct("builtin-x", "builtin");
    expect(dirtyRows()).toEqual([]);
    await db.adapter.execute("UPDATE health_products SET uses = 1 WHERE id = 'builtin-x'");
    await addProduct("mine", "user");
    await addProduct("builtin-y", "builtin");
    await db.adapter.execute("DELETE FROM health_products WHERE id = 'builtin-y'");
    expect(dirtyRows().map((r) => r.pk)).toEqual(['["builtin-x"]', '["builtin-y"]', '["mine"]']);
  });

  it("stay silent while the engine applies", async () => {
    await capture.setState("applying", "1");
    await addGoal("quiet");
    await capture.setState("applying", null);
    expect(dirtyRows()).toEqual([]);
  });
});

describe("mark all dirty and wipe", () => {
  it("marks every row by its rule, keeping a recorded time and defaulting to the epoch", async () => {
    await addGoal("g1");
    await db.adapter.execute(
      "INSERT INTO settings (key, value) VALUES ('gcal.connected', 'true'), ('goals.view', '1')",
    );
    await capture.ensureTriggers();
    await db.adapter.execute("UPDATE goals SET title = 'changed' WHERE id = 'g1'");
    const recorded = db.rows<{ ts: string }>("SELECT ts FROM sync_rows WHERE tbl = 'goals'")[0]!.ts;
    await db.adapter.execute("UPDATE sync_rows SET dirty = 0");
    await capture.markAllDirty();
    const marked = db.rows<{ tbl: string; pk: string; ts: string }>(
      "SELECT tbl, pk, ts FROM sync_rows WHERE dirty = 1 AND tbl IN ('goals', 'settings', 'journals', 'health_products')",
    );
    expect(marked).toContainEqual({ tbl: "goals", pk: '["g1"]', ts: recorded });
    expect(marked.filter((r) => r.tbl === "settings").map((r) => r.pk)).toEqual(['["goals.view"]']);
    // Built-in journals are marked (all rows); unused built-in products are not.
    expect(marked.some((r) => r.tbl === "journals")).toBe(true);
    expect(marked.some((r) => r.tbl === "health_products")).toBe(false);
    expect(await capture.pending()).toBe(
      marked.length +
        db.rows(
          "SELECT 1 FROM sync_rows WHERE dirty = 1 AND tbl NOT IN ('goals', 'settings', 'journals', 'health_products')",
        ).length,
    );
  });

  it("wipes for a replace join, keeping built-in journals and products and the device's own settings", async () => {
    await capture.ensureTriggers();
    await addGoal("parent");
    await db.adapter.execute(
      "INSERT INTO tasks (id, title, goal_id, created_at, updated_at) VALUES ('t1', 'child', 'parent', ?, ?)",
      [T, T],
    );
    await addProduct("mine", "user");
    await addProduct("builtin-z", "builtin");
    await db.adapter.execute(
      "INSERT INTO journals (id, kind, title, created_at, updated_at) VALUES ('j-custom', 'custom', 'mine', ?, ?)",
      [T, T],
    );
    await db.adapter.execute(
      "INSERT INTO settings (key, value) VALUES ('gcal.connected', 'true'), ('sync.x', '1'), ('goals.view', '1')",
    );
    await capture.setState("last_seq", "42");
    const journalsBefore = db.rows("SELECT id FROM journals WHERE kind <> 'custom' ORDER BY id");
    expect(await capture.hasUserData()).toBe(true);

    await capture.wipeLocal();

    expect(db.rows("SELECT id FROM goals")).toEqual([]);
    expect(db.rows("SELECT id FROM tasks")).toEqual([]);
    expect(db.rows("SELECT id FROM journals ORDER BY id")).toEqual(journalsBefore);
    expect(db.rows("SELECT id FROM health_products WHERE id IN ('mine', 'builtin-z')")).toEqual([
      { id: "builtin-z" },
    ]);
    expect(db.rows("SELECT key FROM settings ORDER BY key")).toEqual([
      { key: "gcal.connected" },
      { key: "sync.x" },
    ]);
    expect(db.rows("SELECT * FROM sync_rows")).toEqual([]);
    expect(db.rows("SELECT k FROM sync_state")).toEqual([]);
    expect(await capture.hasUserData()).toBe(false);
  });
});
