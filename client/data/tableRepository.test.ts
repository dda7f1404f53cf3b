import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createDbAdapter } from "./adapter";
import { buildListStatement, createTableRepository } from "./tableRepository";
import { openMigratedDatabase, type TestDatabase } from "./testing/sqliteAdapter";

// Repository behaviour against a database built from the host's migrations; assertions are on
// the rows the database holds.

const UUID_V7 = /^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const TIMESTAMP = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

const goalColumns = ["parent_id", "level", "title", "area", "achievable_confirmed", "sort"];
const goalOptions = { table: "goals", columns: goalColumns, orderBy: "sort ASC" };
const newGoal = { level: "month", area: "health" };

interface GoalRow {
  id: string;
  title: string;
}

let db: TestDatabase;
beforeEach(async () => {
  db = await openMigratedDatabase();
});
afterEach(() => db.close());

/** A clock whose time the test moves; ids stay real. */
function steppingClock(start = "2025-01-02T03:04:05.006Z") {
  let ms = Date.parse(start);
  let n = 0;
  return {
    newId: () => `00000000-0000-7000-8000-${String(++n).padStart(12, "0")}`,
    now: () => new Date(ms).toISOString(),
    advance: (by: number) => (ms += by),
  };
}

describe("the SQL name guard", () => {
  it.each([
    [
      { ...goalOptions, table: "goals; DROP TABLE goals" },
      "Недопустимое имя в SQL: goals; DROP TABLE goals",
    ],
    [{ ...goalOptions, columns: ["Title"] }, "Недопустимое имя в SQL: Title"],
    [{ ...goalOptions, orderBy: "sort DOWN" }, "Недопустимый порядок: DOWN"],
    [{ ...goalOptions, orderBy: "sort asc" }, "Недопустимый порядок: asc"],
    [{ ...goalOptions, orderBy: "1=1 ASC" }, "Недопустимое имя в SQL: 1=1"],
  ])("refuses %j when the repository is configured", (options, message) => {
    expect(() => createTableRepository(db.adapter, options)).toThrow(message);
  });

  it("refuses unknown and unsafe where keys before any SQL runs", async () => {
    const query = vi.spyOn(db.adapter, "query");
    const repo = createTableRepository<GoalRow>(db.adapter, goalOptions);
    await expect(repo.list({ where: { owner: 1 } })).rejects.toThrow("Неизвестная колонка: owner");
    await expect(repo.list({ where: { "title OR 1": 1 } })).rejects.toThrow(
      "Недопустимое имя в SQL: title OR 1",
    );
    expect(query).not.toHaveBeenCalled();
    expect(db.rows("SELECT count(*) AS n FROM goals")).toEqual([{ n: 0 }]);
  });
});

describe("create", () => {
  it("writes a UUID v7 id, equal 24-character timestamps and converted values", async () => {
    const repo = createTableRepository<GoalRow>(db.adapter, goalOptions);
    const created = await repo.create({
      ...newGoal,
      title: "Пробежать 100 км",
      achievable_confirmed: true,
      parent_id: undefined,
      owner: "not a column",
    });
    const [row] = db.rows("SELECT * FROM goals");
    expect(row).toMatchObject({
      id: created.id,
      title: "Пробежать 100 км",
      achievable_confirmed: 1,
      parent_id: null,
      deleted_at: null,
    });
    expect(row!.id).toMatch(UUID_V7);
    expect(row!.created_at).toMatch(TIMESTAMP);
    expect(row!.updated_at).toBe(row!.created_at);
  });

  it("gives later rows later ids and keeps a supplied id", async () => {
    const repo = createTableRepository<GoalRow>(db.adapter, goalOptions);
    const first = await repo.create({ ...newGoal, title: "a" });
    const second = await repo.create({ ...newGoal, title: "b" });
    await repo.create({ ...newGoal, title: "c" }, "goal-fixed");
    expect(second.id > first.id).toBe(true);
    expect(db.rows("SELECT id FROM goals WHERE title = 'c'")).toEqual([{ id: "goal-fixed" }]);
  });

  it("writes lists and objects as JSON text", async () => {
    const habits = createTableRepository(db.adapter, {
      table: "habits",
      columns: ["title", "schedule_type", "schedule_json"],
    });
    await habits.create({ title: "Зарядка", schedule_type: "weekdays", schedule_json: [1, 3, 5] });
    expect(db.rows("SELECT schedule_json FROM habits")).toEqual([{ schedule_json: "[1,3,5]" }]);
  });

  it("passes the database's refusal through unchanged and writes nothing", async () => {
    const repo = createTableRepository<GoalRow>(db.adapter, goalOptions);
    await expect(repo.create({ ...newGoal, level: "week", title: "x" })).rejects.toThrow(
      /^ошибка SQLite: CHECK constraint failed/,
    );
    expect(db.rows("SELECT count(*) AS n FROM goals")).toEqual([{ n: 0 }]);
  });
});

describe("list", () => {
  async function family() {
    const repo = createTableRepository<GoalRow>(db.adapter, goalOptions);
    const parent = await repo.create({ ...newGoal, title: "parent", sort: 2 });
    await repo.create({ ...newGoal, title: "child", parent_id: parent.id, sort: 1 });
    const gone = await repo.create({ ...newGoal, title: "gone", sort: 0 });
    await repo.softDelete(gone.id);
    const done = await repo.create({
      ...newGoal,
      title: "done",
      sort: 3,
      achievable_confirmed: true,
    });
    return { repo, parent, done };
  }
  const titles = (rows: readonly { title?: unknown }[]) => rows.map((row) => row.title);

  it("hides soft-deleted rows unless asked, in the configured order", async () => {
    const { repo } = await family();
    expect(titles(await repo.list())).toEqual(["child", "parent", "done"]);
    expect(titles(await repo.list({ includeDeleted: true }))).toEqual([
      "gone",
      "child",
      "parent",
      "done",
    ]);
  });

  it("selects a null column with IS NULL, and by value, flag and id", async () => {
    const { repo, parent, done } = await family();
    expect(titles(await repo.list({ where: { parent_id: null } }))).toEqual(["parent", "done"]);
    expect(titles(await repo.list({ where: { parent_id: parent.id } }))).toEqual(["child"]);
    expect(titles(await repo.list({ where: { achievable_confirmed: true } }))).toEqual(["done"]);
    expect(titles(await repo.list({ where: { id: done.id, title: "done" } }))).toEqual(["done"]);
  });

  it("truncates the limit and maps every row read", async () => {
    await family();
    const mapped = createTableRepository(db.adapter, {
      ...goalOptions,
      orderBy: "title DESC",
      fromRow: (row) => ({ title: String(row.title), confirmed: row.achievable_confirmed === 1 }),
    });
    expect(await mapped.list({ limit: 2.9 })).toEqual([
      { title: "parent", confirmed: false },
      { title: "done", confirmed: true },
    ]);
  });

  it("emits no WHERE clause when nothing narrows the list", () => {
    expect(buildListStatement("goals", goalColumns, "sort ASC", { includeDeleted: true }).sql).toBe(
      "SELECT * FROM goals ORDER BY sort ASC",
    );
  });
});

describe("update and soft deletion", () => {
  it("changes only whitelisted columns and touches updated_at", async () => {
    const clock = steppingClock();
    const repo = createTableRepository<GoalRow>(db.adapter, goalOptions, clock);
    const goal = await repo.create({ ...newGoal, title: "old" });
    clock.advance(60_000);
    const updated = await repo.update(goal.id, { title: "new", created_at: "1999", owner: "x" });
    expect(updated).toMatchObject({ title: "new", created_at: "2025-01-02T03:04:05.006Z" });
    expect(db.rows("SELECT title, created_at, updated_at FROM goals")).toEqual([
      {
        title: "new",
        created_at: "2025-01-02T03:04:05.006Z",
        updated_at: "2025-01-02T03:05:05.006Z",
      },
    ]);
  });

  it("hides a deleted row from reads, keeps its first deletion time and refuses to update it", async () => {
    const clock = steppingClock();
    const repo = createTableRepository<GoalRow>(db.adapter, goalOptions, clock);
    const goal = await repo.create({ ...newGoal, title: "old" });
    clock.advance(1000);
    await repo.softDelete(goal.id);
    clock.advance(1000);
    await repo.softDelete(goal.id);
    await expect(repo.update(goal.id, { title: "new" })).rejects.toThrow("Запись не найдена");
    await expect(repo.update("no-such-id", { title: "new" })).rejects.toThrow("Запись не найдена");
    expect(await repo.get(goal.id)).toBeNull();
    expect(db.rows("SELECT title, deleted_at, updated_at FROM goals")).toEqual([
      {
        title: "old",
        deleted_at: "2025-01-02T03:04:06.006Z",
        updated_at: "2025-01-02T03:04:06.006Z",
      },
    ]);
  });
});

describe("adapter", () => {
  it("sends an empty parameter list for statements given without one", async () => {
    const sent: unknown[] = [];
    const adapter = createDbAdapter(async <T>(command: string, args?: unknown) => {
      sent.push({ command, args });
      return [] as T;
    });
    await adapter.batch([{ sql: "A" }, { sql: "B", params: [1] }]);
    await adapter.query("Q");
    expect(sent).toEqual([
      {
        command: "db_batch",
        args: {
          statements: [
            { sql: "A", params: [] },
            { sql: "B", params: [1] },
          ],
        },
      },
      { command: "db_query", args: { sql: "Q", params: [] } },
    ]);
  });
});
