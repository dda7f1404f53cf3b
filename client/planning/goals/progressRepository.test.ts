import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { DbAdapter } from "@data/adapter";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { createGoalsRepository } from "./goalsRepository";
import { createProgressRepository } from "./progressRepository";
import { makeGoal } from "./testGoals";

let db: TestDatabase;
beforeEach(async () => {
  db = await openMigratedDatabase();
});
afterEach(() => db.close());

/** The real adapter, counting the round trips the repository makes. */
function countingAdapter(adapter: DbAdapter) {
  const counter = { calls: 0 };
  const counted: DbAdapter = {
    ...adapter,
    execute: (sql, params) => (counter.calls++, adapter.execute(sql, params)),
    query: (sql, params) => (counter.calls++, adapter.query(sql, params)),
    batch: (statements) => (counter.calls++, adapter.batch(statements)),
  };
  return { counter, adapter: counted };
}

describe("progress repository", () => {
  it("skips the bulk reads when every goal is classic", async () => {
    const { counter, adapter } = countingAdapter(db.adapter);
    const map = await createProgressRepository(adapter).progressMap([makeGoal({ id: "a" })]);
    expect(map.get("a")).toBe(0);
    expect(counter.calls).toBe(0);
  });

  it("plans rows only for goals whose rounded progress moved, and writes nothing for none", async () => {
    const names = ["same", "moved", "new"];
    const goals = createGoalsRepository(db.adapter, {
      newId: () => names.shift() ?? "extra",
      now: () => "2025-02-01T00:00:00.000Z",
    });
    for (const title of ["Та же", "Сдвинулась", "Новая"])
      await goals.create({ title, level: "month", area: "health" });
    const repository = createProgressRepository(db.adapter);
    await repository.writeLog([
      { goal_id: "same", date: "2025-02-27", progress: 40 },
      { goal_id: "moved", date: "2025-02-27", progress: 10 },
    ]);
    const rows = await repository.plannedLog(
      "2025-03-01",
      new Map([
        ["same", 40.04],
        ["moved", 12.35],
        ["new", 0],
      ]),
    );
    expect(rows).toEqual([
      { goal_id: "moved", date: "2025-03-01", progress: 12.4 },
      { goal_id: "new", date: "2025-03-01", progress: 0 },
    ]);
    await repository.writeLog([]);
    expect(db.rows("SELECT count(*) AS n FROM goal_progress_log")).toEqual([{ n: 2 }]);
  });
});
