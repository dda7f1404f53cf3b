import { describe, expect, it } from "vitest";
import type { Row } from "@data/adapter";
import { recordingAdapter } from "@data/testing/recordingAdapter";
import { createGoalsRepository, GoalMoveError } from "./goalsRepository";

const clock = { newId: () => "new-id", now: () => "2025-03-01T10:00:00.000Z" };

function goalRow(fields: Row): Row {
  return {
    level: "month",
    title: "Пробежать 100 км за месяц",
    area: "health",
    status: "active",
    progress_mode: "auto",
    goal_type: "classic",
    sort: 0,
    achievable_confirmed: 0,
    created_at: "2025-01-01T00:00:00.000Z",
    updated_at: "2025-01-01T00:00:00.000Z",
    deleted_at: null,
    ...fields,
  };
}

describe("goals repository", () => {
  it("lists by sort, then by creation time, and reads flags as booleans", async () => {
    const db = recordingAdapter();
    db.answerQuery([
      goalRow({ id: "late", sort: 0, created_at: "2025-02-01T00:00:00.000Z" }),
      goalRow({
        id: "first",
        sort: 0,
        created_at: "2025-01-01T00:00:00.000Z",
        achievable_confirmed: 1,
      }),
      goalRow({ id: "moved-down", sort: 1, created_at: "2024-01-01T00:00:00.000Z" }),
    ]);
    const goals = await createGoalsRepository(db.adapter, clock).list();
    expect(goals.map((g) => g.id)).toEqual(["first", "late", "moved-down"]);
    expect(goals[0]?.achievable_confirmed).toBe(true);
  });

  it("refuses an invalid move with the reason and writes nothing", async () => {
    const db = recordingAdapter();
    db.answerQuery([goalRow({ id: "y", level: "year" }), goalRow({ id: "m", level: "month" })]);
    const repo = createGoalsRepository(db.adapter, clock);
    const failure = await repo.move("y", "m").catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(GoalMoveError);
    expect((failure as GoalMoveError).reason).toBe("level");
    expect((failure as Error).message).toBe("Нельзя перенести цель: level");
    expect(db.calls.filter((c) => c.kind === "execute")).toEqual([]);
  });

  it("clears the stored reason on a status change without one", async () => {
    const db = recordingAdapter();
    db.answerQuery([goalRow({ id: "g", status: "active" })]);
    await createGoalsRepository(db.adapter, clock).setStatus("g", "active");
    const update = db.calls.find((c) => c.kind === "execute");
    expect(update?.sql).toBe(
      "UPDATE goals SET status = ?, status_reason = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL",
    );
    expect(update?.params).toEqual(["active", null, clock.now(), "g"]);
  });

  it("stores linked values in one batch that leaves deleted goals alone", async () => {
    const db = recordingAdapter();
    await createGoalsRepository(db.adapter, clock).setCurrentValues([
      { id: "a", current_value: 80.46 },
      { id: "b", current_value: null },
    ]);
    expect(db.calls.map((c) => c.params)).toEqual([
      [80.46, clock.now(), "a"],
      [null, clock.now(), "b"],
    ]);
    expect(db.calls[0]?.sql).toBe(
      "UPDATE goals SET current_value = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL",
    );
  });

  it("frees the children before deleting the goal, in one batch", async () => {
    const db = recordingAdapter();
    db.answerQuery([goalRow({ id: "c1", parent_id: "p" }), goalRow({ id: "c2", parent_id: "p" })]);
    await createGoalsRepository(db.adapter, clock).deleteGoal("p");
    const writes = db.calls
      .filter((c) => c.kind === "execute")
      .map((c) => [c.sql.split(" SET ")[1], c.params.at(-1)]);
    expect(writes).toEqual([
      ["parent_id = NULL, updated_at = ? WHERE id = ? AND deleted_at IS NULL", "c1"],
      ["parent_id = NULL, updated_at = ? WHERE id = ? AND deleted_at IS NULL", "c2"],
      ["deleted_at = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL", "p"],
    ]);
  });
});
