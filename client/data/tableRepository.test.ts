import { describe, expect, it } from "vitest";
import { createDbAdapter } from "./adapter";
import { buildListStatement, createTableRepository } from "./tableRepository";
import { recordingAdapter } from "./testing/recordingAdapter";

const clock = { newId: () => "id-1", now: () => "2025-01-02T03:04:05.006Z" };
const goalsOptions = { table: "goals", columns: ["title", "parent_id", "done", "tags"] };

describe("configuration guards", () => {
  it.each([
    [
      { ...goalsOptions, table: "goals; DROP TABLE x" },
      "Недопустимое имя в SQL: goals; DROP TABLE x",
    ],
    [{ ...goalsOptions, columns: ["Title"] }, "Недопустимое имя в SQL: Title"],
    [{ ...goalsOptions, orderBy: "sort DOWN" }, "Недопустимый порядок: DOWN"],
    [{ ...goalsOptions, orderBy: "sort asc" }, "Недопустимый порядок: asc"],
    [{ ...goalsOptions, orderBy: "1=1 ASC" }, "Недопустимое имя в SQL: 1=1"],
  ])("refuses %j", (options, message) => {
    expect(() => createTableRepository(recordingAdapter().adapter, options, clock)).toThrow(
      message,
    );
  });

  it("refuses where keys outside the whitelist, and unsafe ones by name", async () => {
    const repo = createTableRepository(recordingAdapter().adapter, goalsOptions, clock);
    await expect(repo.list({ where: { owner: 1 } })).rejects.toThrow("Неизвестная колонка: owner");
    await expect(repo.list({ where: { "title OR 1": 1 } })).rejects.toThrow(
      "Недопустимое имя в SQL: title OR 1",
    );
  });
});

describe("list", () => {
  it.each([
    ["no options", {}, "SELECT * FROM goals WHERE deleted_at IS NULL ORDER BY created_at ASC", []],
    [
      "a null-aware where and a truncated limit",
      { where: { parent_id: null, title: "A" }, limit: 5.9 },
      "SELECT * FROM goals WHERE deleted_at IS NULL AND parent_id IS NULL AND title = ? ORDER BY created_at ASC LIMIT ?",
      ["A", 5],
    ],
    [
      "deleted rows included and no conditions",
      { includeDeleted: true },
      "SELECT * FROM goals ORDER BY created_at ASC",
      [],
    ],
    [
      "boolean and id conditions",
      { where: { done: true, id: "x" } },
      "SELECT * FROM goals WHERE deleted_at IS NULL AND done = ? AND id = ? ORDER BY created_at ASC",
      [1, "x"],
    ],
  ])("builds the statement for %s", (_name, options, sql, params) => {
    expect(buildListStatement("goals", goalsOptions.columns, "created_at ASC", options)).toEqual({
      sql,
      params,
    });
  });

  it("maps every row read", async () => {
    const db = recordingAdapter();
    const repo = createTableRepository(db.adapter, {
      ...goalsOptions,
      orderBy: "title DESC",
      fromRow: (row) => ({ title: String(row.title), done: row.done === 1 }),
    });
    db.answerQuery([{ title: "a", done: 1 }]);
    expect(await repo.list()).toEqual([{ title: "a", done: true }]);
    expect(db.calls[0]?.sql).toContain("ORDER BY title DESC");
  });
});

describe("create", () => {
  it("writes whitelisted keys in whitelist order with converted values, then reads back", async () => {
    const db = recordingAdapter();
    const repo = createTableRepository(db.adapter, goalsOptions, clock);
    db.answerQuery([{ id: "id-1", title: "T" }]);
    const row = await repo.create({
      tags: ["a"],
      owner: "ignored",
      done: false,
      parent_id: undefined,
      title: "T",
    });
    expect(row).toEqual({ id: "id-1", title: "T" });
    expect(db.calls[0]).toEqual({
      kind: "execute",
      sql: "INSERT INTO goals (id, title, parent_id, done, tags, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      params: ["id-1", "T", null, 0, '["a"]', clock.now(), clock.now()],
    });
    expect(db.calls[1]?.sql).toBe("SELECT * FROM goals WHERE id = ? AND deleted_at IS NULL");
  });

  it("keeps a supplied id and fails when the row cannot be read back", async () => {
    const db = recordingAdapter();
    const repo = createTableRepository(db.adapter, goalsOptions, clock);
    await expect(repo.create({ title: "T" }, "fixed")).rejects.toThrow("Запись не создана");
    expect(db.calls[0]?.params[0]).toBe("fixed");
  });
});

describe("update and softDelete", () => {
  it("sets only whitelisted keys and always touches updated_at", async () => {
    const db = recordingAdapter();
    const repo = createTableRepository(db.adapter, goalsOptions, clock);
    db.answerQuery([{ id: "g" }]);
    await repo.update("g", {});
    expect(db.calls[0]).toEqual({
      kind: "execute",
      sql: "UPDATE goals SET updated_at = ? WHERE id = ? AND deleted_at IS NULL",
      params: [clock.now(), "g"],
    });
  });

  it("fails with a fixed text when no live row changed", async () => {
    const db = recordingAdapter();
    const repo = createTableRepository(db.adapter, goalsOptions, clock);
    db.answerExecute({ changes: 0, last_id: 0 });
    await expect(repo.update("gone", { title: "x" })).rejects.toThrow("Запись не найдена");
    expect(db.calls).toHaveLength(1);
  });

  it("sets deleted_at and updated_at together, only on live rows", async () => {
    const db = recordingAdapter();
    const repo = createTableRepository(db.adapter, goalsOptions, clock);
    await repo.softDelete("g");
    expect(db.calls[0]).toEqual({
      kind: "execute",
      sql: "UPDATE goals SET deleted_at = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL",
      params: [clock.now(), clock.now(), "g"],
    });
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
